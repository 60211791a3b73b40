# The runtimes the simulated game can be, written once. Each is given as the script extender
# reports it: the fourth part is the store's runtime type (0 Steam, 1 GOG), and the game's
# executable carries the first three with 0. sim::kRuntimes is generated from this list (the
# suites iterate it), and the Windows build makes one game program per runtime.
set(TARSIVEL_SIM_RUNTIMES
  1.5.97.0
  1.6.353.0   # before the 1.6.629 layouts
  1.6.1170.0
  1.6.1179.1  # GOG
  1.7.99.0
  1.7.104.0)
