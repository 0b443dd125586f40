# qv_packed_assets(<library> FUNCTION <fn> [DIR <folder>] [DIR_OR <folder> <fallback>]
#                  [FILES </url/path=file>...] [DEPENDS <file>...])
# Makes <library>, a static library defining qv::generated::<fn>() (shell/packed_assets.h).
# The packer runs on every build and returns at once when no input changed; its outputs are
# rewritten only when their content changes, so an unchanged front-end costs no compilation,
# and a changed one (new hashed file names included) rebuilds the table.
enable_language(ASM)
set(QV_ASSET_BROTLI_QUALITY 9 CACHE STRING "Brotli quality (0-11) of the packed front-end")

function(qv_packed_assets library)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FUNCTION" "DIR;DIR_OR;FILES;DEPENDS")
  set(base ${CMAKE_CURRENT_BINARY_DIR}/packed/${library})
  set(inputs)
  foreach(folder IN LISTS arg_DIR)
    list(APPEND inputs --dir ${folder})
  endforeach()
  if(arg_DIR_OR)
    list(GET arg_DIR_OR 0 folder)
    list(GET arg_DIR_OR 1 fallback)
    list(APPEND inputs --dir-or ${folder}=${fallback})
  endif()
  foreach(file IN LISTS arg_FILES)
    list(APPEND inputs --file ${file})
  endforeach()
  add_custom_target(${library}_pack
    COMMAND qv_pack_assets --out ${CMAKE_CURRENT_BINARY_DIR}/packed --name ${library}
            --function ${arg_FUNCTION} --quality ${QV_ASSET_BROTLI_QUALITY} ${inputs}
    BYPRODUCTS ${base}.cpp ${base}.S ${base}.bin
    DEPENDS ${arg_DEPENDS}
    COMMENT "Packing ${library}"
    VERBATIM)
  add_library(${library} STATIC ${base}.cpp ${base}.S)
  set_source_files_properties(${base}.S PROPERTIES OBJECT_DEPENDS ${base}.bin)
  # The generated table defines what the shell layer declares in shell/packed_assets.h.
  target_include_directories(${library}
    PRIVATE $<TARGET_PROPERTY:qv_shell,INTERFACE_INCLUDE_DIRECTORIES>)
  add_dependencies(${library} ${library}_pack)
endfunction()
