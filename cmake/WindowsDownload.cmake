# The download: build-dir/quillmere-windows-x64.zip with the programs, the
# README and the licence, and quillmere-windows-x64-setup.exe, an installer
# made with NSIS that adds a Start-menu entry and an uninstaller.
set(QM_DOWNLOAD_NAME quillmere-windows-x64)
set(QM_DOWNLOAD_DIR ${PROJECT_BINARY_DIR}/download/${QM_DOWNLOAD_NAME})
set(QM_DOWNLOAD_ZIP ${PROJECT_BINARY_DIR}/${QM_DOWNLOAD_NAME}.zip)
set(QM_DOWNLOAD_SETUP ${PROJECT_BINARY_DIR}/${QM_DOWNLOAD_NAME}-setup.exe)

set(QM_DOWNLOAD_PROGRAMS quillmere-iftable)
if(TARGET quillmere)
  list(PREPEND QM_DOWNLOAD_PROGRAMS quillmere)
endif()
set(QM_DOWNLOAD_DOCS ${PROJECT_SOURCE_DIR}/README.md)
if(EXISTS ${PROJECT_SOURCE_DIR}/LICENSE)
  list(APPEND QM_DOWNLOAD_DOCS ${PROJECT_SOURCE_DIR}/LICENSE)
endif()

set(program_files "")
set(copy_commands "")
foreach(program ${QM_DOWNLOAD_PROGRAMS})
  list(APPEND program_files $<TARGET_FILE:${program}>)
  # Without their symbols: a tenth of the size.
  list(APPEND copy_commands COMMAND ${CMAKE_STRIP} -o ${QM_DOWNLOAD_DIR}/${program}.exe
       $<TARGET_FILE:${program}>)
endforeach()
set(doc_names "")
foreach(doc ${QM_DOWNLOAD_DOCS})
  get_filename_component(name ${doc} NAME)
  list(APPEND doc_names ${name})
endforeach()

# What the download holds, by name.
set(QM_DOWNLOAD_FILE_NAMES "")
foreach(program ${QM_DOWNLOAD_PROGRAMS})
  list(APPEND QM_DOWNLOAD_FILE_NAMES ${program}.exe)
endforeach()
list(APPEND QM_DOWNLOAD_FILE_NAMES ${doc_names})

find_program(QM_MAKENSIS makensis)
set(outputs ${QM_DOWNLOAD_ZIP})
set(setup_commands "")
if(QM_MAKENSIS)
  set(QM_NSIS_FILES "")
  set(QM_NSIS_DELETES "")
  set(QM_NSIS_HELD_CHECKS "")
  set(QM_NSIS_LEFT_CHECKS "")
  foreach(name ${QM_DOWNLOAD_PROGRAMS})
    string(APPEND QM_NSIS_FILES "  File \"${name}.exe\"\n")
    string(APPEND QM_NSIS_DELETES "  Delete \"$INSTDIR\\${name}.exe\"\n")
    string(APPEND QM_NSIS_HELD_CHECKS "  !insertmacro QM_HELD \"${name}.exe\"\n")
    string(APPEND QM_NSIS_LEFT_CHECKS "  !insertmacro QM_LEFT \"${name}.exe\"\n")
  endforeach()
  # The class of the window (platform/win32/ui/FormWindow.h), by which the
  # installer finds a running copy.
  set(QM_WINDOW_CLASS QuillmereFrmInterfaces)
  foreach(name ${doc_names})
    string(APPEND QM_NSIS_FILES "  File \"${name}\"\n")
    string(APPEND QM_NSIS_DELETES "  Delete \"$INSTDIR\\${name}\"\n")
  endforeach()
  if(TARGET quillmere)
    set(QM_NSIS_SHORTCUT "  CreateShortcut \"$SMPROGRAMS\\Quillmere\\Quillmere.lnk\" \"$INSTDIR\\quillmere.exe\"")
  else()
    set(QM_NSIS_SHORTCUT "  CreateShortcut \"$SMPROGRAMS\\Quillmere\\README.lnk\" \"$INSTDIR\\README.md\"")
  endif()
  set(QM_NSIS_VERSION ${PROJECT_VERSION})
  configure_file(${CMAKE_CURRENT_LIST_DIR}/quillmere.nsi.in ${PROJECT_BINARY_DIR}/quillmere.nsi @ONLY)
  list(APPEND outputs ${QM_DOWNLOAD_SETUP})
  set(setup_commands
      COMMAND ${QM_MAKENSIS} -V2 -NOCD -DSOURCE=${QM_DOWNLOAD_DIR} -DOUTFILE=${QM_DOWNLOAD_SETUP}
              ${PROJECT_BINARY_DIR}/quillmere.nsi)
endif()

add_custom_command(
  OUTPUT ${outputs}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${QM_DOWNLOAD_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QM_DOWNLOAD_DIR}
  ${copy_commands}
  COMMAND ${CMAKE_COMMAND} -E copy ${QM_DOWNLOAD_DOCS} ${QM_DOWNLOAD_DIR}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${QM_DOWNLOAD_ZIP}
  COMMAND ${CMAKE_COMMAND} -E chdir ${PROJECT_BINARY_DIR}/download
          ${CMAKE_COMMAND} -E tar cf ${QM_DOWNLOAD_ZIP} --format=zip ${QM_DOWNLOAD_NAME}
  ${setup_commands}
  DEPENDS ${program_files} ${QM_DOWNLOAD_DOCS} ${PROJECT_BINARY_DIR}/quillmere.nsi
  COMMENT "Packing ${QM_DOWNLOAD_NAME}.zip and its installer"
  VERBATIM)
add_custom_target(download ALL DEPENDS ${outputs})
