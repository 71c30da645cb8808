# wxWidgets through wx-config: wx::base for the display-free libraries,
# wx::gui for the windowed ones.
find_program(WX_CONFIG NAMES wx-config REQUIRED)

function(velyra_wx_target name libs)
  execute_process(COMMAND ${WX_CONFIG} --cxxflags ${libs}
                  OUTPUT_VARIABLE cxxflags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${WX_CONFIG} --libs ${libs}
                  OUTPUT_VARIABLE ldflags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(cxxflags UNIX_COMMAND "${cxxflags}")
  separate_arguments(ldflags UNIX_COMMAND "${ldflags}")
  set(includes "")
  set(defs "")
  set(other "")
  foreach(f IN LISTS cxxflags)
    if(f MATCHES "^-I(.*)")
      list(APPEND includes "${CMAKE_MATCH_1}")
    elseif(f MATCHES "^-D(.*)")
      list(APPEND defs "${CMAKE_MATCH_1}")
    else()
      list(APPEND other "${f}")
    endif()
  endforeach()
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${name} SYSTEM INTERFACE ${includes})
  target_compile_definitions(${name} INTERFACE ${defs})
  target_compile_options(${name} INTERFACE ${other})
  target_link_libraries(${name} INTERFACE ${ldflags})
endfunction()

velyra_wx_target(wx::base "base")
if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  # The cross-built toolkit has only the libraries the program uses.
  velyra_wx_target(wx::gui "media,adv,core,base")
else()
  velyra_wx_target(wx::gui "media,html,adv,core,base")
endif()
