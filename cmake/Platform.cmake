# Platform code is chosen by file, never by #ifdef: a folder's "linux" or
# "windows" subfolder holds what only that platform compiles, and the files
# below are the Linux build's own (their Windows counterparts, or the stubs of
# what the Windows build leaves out, are in the windows subfolders).
if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  set(VELYRA_PLATFORM windows)
  # libpq.dll and OpenSSL's DLLs, which go beside the programs and the tests.
  file(GLOB VELYRA_WINDOWS_DLLS ${VELYRA_DEPS_PREFIX}/bin/*.dll)
  if(NOT VELYRA_WINDOWS_DLLS)
    message(FATAL_ERROR "No DLLs in ${VELYRA_DEPS_PREFIX}/bin: run scripts/install-windows-deps.sh")
  endif()
else()
  set(VELYRA_PLATFORM linux)
endif()

set(VELYRA_LINUX_ONLY_SOURCES
  security/Sha256.cpp              # libcrypto; Windows: CNG
  export/SystemPaper.cpp           # LC_PAPER; Windows: the regional settings
  export/CaseReportPdf.cpp         # cairo and Pango; Windows: the PDF report is left out
  export/CairoReportCanvas.cpp
  export/CairoOnDemand.cpp
  export/EdfExport.cpp             # EDFlib; Windows: EDF+ is left out
  cli/TerminalPrompt.cpp           # /dev/tty and termios; Windows: the console
  storage/ProgramFoldersEnvironment.cpp)

# The .cpp files of the given folders, of their subfolder for this platform,
# without the other platform's own files.
function(velyra_platform_sources out)
  set(found "")
  foreach(folder IN LISTS ARGN)
    file(GLOB files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp
                                      ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/${VELYRA_PLATFORM}/*.cpp)
    list(APPEND found ${files})
  endforeach()
  if(VELYRA_PLATFORM STREQUAL "windows")
    foreach(file IN LISTS VELYRA_LINUX_ONLY_SOURCES)
      list(REMOVE_ITEM found ${PROJECT_SOURCE_DIR}/src/${file})
    endforeach()
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
