# Compiles data/Languages/<lang>/vlrmsgs.po into <run>/Languages/<lang>/vlrmsgs.mo,
# and puts the toolkit's own catalogue beside it as wxstd.mo where the system has one.
find_program(MSGFMT msgfmt REQUIRED)

function(velyra_translations target po_root run_dir)
  file(GLOB pos CONFIGURE_DEPENDS ${po_root}/*/vlrmsgs.po)
  set(outputs "")
  foreach(po IN LISTS pos)
    get_filename_component(langdir ${po} DIRECTORY)
    get_filename_component(lang ${langdir} NAME)
    set(mo ${run_dir}/Languages/${lang}/vlrmsgs.mo)
    add_custom_command(OUTPUT ${mo}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${run_dir}/Languages/${lang}
      COMMAND ${MSGFMT} --check-format -o ${mo} ${po}
      DEPENDS ${po} COMMENT "Compiling ${lang} catalogue")
    list(APPEND outputs ${mo})
    string(REGEX REPLACE "_.*" "" short ${lang})
    foreach(candidate /usr/share/locale/${lang}/LC_MESSAGES/wxstd-3.2.mo /usr/share/locale/${short}/LC_MESSAGES/wxstd-3.2.mo)
      if(EXISTS ${candidate})
        set(wxmo ${run_dir}/Languages/${lang}/wxstd.mo)
        add_custom_command(OUTPUT ${wxmo}
          COMMAND ${CMAKE_COMMAND} -E make_directory ${run_dir}/Languages/${lang}
          COMMAND ${CMAKE_COMMAND} -E copy ${candidate} ${wxmo}
          DEPENDS ${candidate})
        list(APPEND outputs ${wxmo})
        break()
      endif()
    endforeach()
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()
