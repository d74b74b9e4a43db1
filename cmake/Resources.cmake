# Compiling the resource script with a real resource compiler.
#
# glyphmere_compile_resources(TARGET RC_FILE [INPUT...]) on Linux compiles
# RC_FILE (which names the INPUT files) to the standard 32-bit .res form and
# embeds those bytes in an object library TARGET,
# where the layer's resource loader finds them. The preprocessor sees our own
# platform headers, so no Windows headers are needed on the system, and the
# generated version header (GLYPHMERE_GENERATED_DIR).

find_program(GLYPHMERE_WINDRES NAMES i686-w64-mingw32-windres x86_64-w64-mingw32-windres windres)
find_program(GLYPHMERE_LLVM_RC NAMES llvm-rc llvm-rc-14 llvm-rc-15)

function(glyphmere_compile_resources target rc_file)
  get_filename_component(rc_dir ${rc_file} DIRECTORY)
  get_filename_component(rc_name ${rc_file} NAME_WE)
  set(res_file ${CMAKE_CURRENT_BINARY_DIR}/${rc_name}.res)
  set(embed_file ${CMAKE_CURRENT_BINARY_DIR}/${rc_name}_res.cpp)
  set(include_dir ${PROJECT_SOURCE_DIR}/platform/include)
  set(version_header ${GLYPHMERE_GENERATED_DIR}/glyphmere_version.h)
  # The script and the files it names (further arguments).
  set(rc_inputs ${rc_file} ${ARGN})
  if(GLYPHMERE_WINDRES)
    add_custom_command(
      OUTPUT ${res_file}
      COMMAND ${GLYPHMERE_WINDRES}
              --preprocessor=${CMAKE_C_COMPILER}
              --preprocessor-arg=-E --preprocessor-arg=-xc-header
              --preprocessor-arg=-DRC_INVOKED
              -I${include_dir} -I${rc_dir} -I${GLYPHMERE_GENERATED_DIR}
              -O res -i ${rc_file} -o ${res_file}
      DEPENDS ${rc_inputs} ${include_dir}/windows.h ${include_dir}/dlgs.h ${version_header}
      COMMENT "Compiling resources ${rc_name}.rc"
      VERBATIM)
  elseif(GLYPHMERE_LLVM_RC)
    add_custom_command(
      OUTPUT ${res_file}
      COMMAND ${GLYPHMERE_LLVM_RC} -I${include_dir} -I${rc_dir} -I${GLYPHMERE_GENERATED_DIR}
              -fo ${res_file} ${rc_file}
      DEPENDS ${rc_inputs} ${include_dir}/windows.h ${include_dir}/dlgs.h ${version_header}
      COMMENT "Compiling resources ${rc_name}.rc"
      VERBATIM)
  else()
    message(FATAL_ERROR "No resource compiler: install binutils-mingw-w64-i686 (windres) or llvm (llvm-rc)")
  endif()
  add_custom_command(
    OUTPUT ${embed_file}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${res_file} -DOUTPUT=${embed_file}
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedResources.cmake
    DEPENDS ${res_file} ${PROJECT_SOURCE_DIR}/cmake/EmbedResources.cmake
    COMMENT "Embedding ${rc_name}.res"
    VERBATIM)
  add_library(${target} OBJECT ${embed_file})
endfunction()
