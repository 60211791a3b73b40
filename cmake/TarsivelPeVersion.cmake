# Reads the file version of a PE file from its version resource, as Explorer shows it:
# "major.minor.build", and ".sub" when it is not 0.
function(tarsivel_pe_file_version file out)
  # VS_FIXEDFILEINFO: signature 0xFEEF04BD, structure version, then the version's high and low
  # words. It sits 4-byte aligned in .rsrc, whose file offset is aligned too.
  file(READ ${file} hex HEX)
  set(at 0)
  while(TRUE)
    string(SUBSTRING "${hex}" ${at} -1 rest)
    string(FIND "${rest}" "bd04effe" found)
    if(found EQUAL -1)
      message(FATAL_ERROR "${file} has no version resource")
    endif()
    math(EXPR at "${at} + ${found}")
    math(EXPR aligned "${at} % 8")
    if(aligned EQUAL 0)
      break()
    endif()
    math(EXPR at "${at} + 1")
  endwhile()
  # Little-endian words: MS = major << 16 | minor, LS = build << 16 | sub.
  set(parts "")
  foreach(word 20 16 28 24)  # hex offsets of major, minor, build, sub from the signature
    math(EXPR position "${at} + ${word}")
    string(SUBSTRING "${hex}" ${position} 4 le)
    string(SUBSTRING "${le}" 0 2 low)
    string(SUBSTRING "${le}" 2 2 high)
    math(EXPR value "0x${high}${low}")
    list(APPEND parts ${value})
  endforeach()
  # The project's versions have three parts; a fourth is shown only when set.
  list(GET parts 3 sub)
  if(sub EQUAL 0)
    list(REMOVE_AT parts 3)
  endif()
  list(JOIN parts "." joined)
  set(${out} ${joined} PARENT_SCOPE)
endfunction()
