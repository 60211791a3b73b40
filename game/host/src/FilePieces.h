#pragma once
// Pieces of a file read on demand, each checked against the file's size: a plug-in library can
// be tens of megabytes, and its version record is 848 bytes. The version-record readers of both
// systems read through it; it is the PE reader's file source, so a PE file is read through the
// same bounded pieces wherever it is read.

#include "pe/Source.h"

namespace host
{
	using FilePieces = pe::FileSource;
}
