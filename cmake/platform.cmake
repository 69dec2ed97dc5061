# Which platform folders each system builds, each folder one thing it
# depends on: a new system adds its folders and a line here. platform/ adds
# them in this order (a folder may use those before it), tests/platform/ the
# tests' folders of the same line.
if(WIN32)
  set(QM_PLATFORMS win32)
  set(QM_PLATFORM_TESTS win32 win32/ui win32/window)
elseif(QM_BUILD_GUI)
  set(QM_PLATFORMS posix linux qt xdg)
  set(QM_PLATFORM_TESTS posix linux qt xdg)
else()
  set(QM_PLATFORMS posix linux)
  set(QM_PLATFORM_TESTS posix linux)
endif()
