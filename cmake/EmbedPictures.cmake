# Pictures are SVG files compiled into the program as text; the picture
# registry renders them at their own or a requested size.
function(velyra_embed_pictures target dir)
  file(GLOB svgs CONFIGURE_DEPENDS ${dir}/*.svg)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/EmbeddedPictures.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DDIR=${dir} -P ${PROJECT_SOURCE_DIR}/cmake/WritePictureTable.cmake
    DEPENDS ${svgs} ${PROJECT_SOURCE_DIR}/cmake/WritePictureTable.cmake
    COMMENT "Embedding pictures")
  target_sources(${target} PRIVATE ${out})
endfunction()
