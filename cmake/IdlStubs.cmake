# Client stubs that omniidl writes for IDL files of tests and benchmarks
# which include the global IDL of the generated modules (orven.idl, made in
# data/: ORVEN_RUNTIME_IDL_DIR): one static library over that IDL's stubs.
#
#   orven_idl_stubs(<library> DIRECTORY <dir> INCLUDE <dir of orven.idl>
#                   IDL <file>... COMMENT <text>)
#
# omniidl writes into DIRECTORY, a directory of the stubs' own (the IDL
# compiler stand-in would compile orven.idl again beside it); the library
# gives its users that directory as an include directory.
include_guard(GLOBAL)
find_program(ORVEN_OMNIIDL omniidl REQUIRED)

function(orven_idl_stubs library)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DIRECTORY;INCLUDE;COMMENT" "IDL")
  file(MAKE_DIRECTORY ${arg_DIRECTORY})
  set(sources)
  foreach(idl IN LISTS arg_IDL)
    get_filename_component(stem ${idl} NAME_WE)
    add_custom_command(
      OUTPUT ${arg_DIRECTORY}/${stem}C.h ${arg_DIRECTORY}/${stem}C.cpp
      COMMAND ${ORVEN_OMNIIDL} -bcxx -Wbh=C.h -Wbs=C.cpp -Wbuse-quotes -I${arg_INCLUDE}
              -C${arg_DIRECTORY} ${idl}
      DEPENDS ${idl} ${arg_INCLUDE}/orven.idl
      COMMENT "${arg_COMMENT} (${stem}.idl)")
    list(APPEND sources ${arg_DIRECTORY}/${stem}C.cpp)
  endforeach()
  # The stubs are omniidl's code: built without our warning flags.
  add_library(${library} STATIC ${sources})
  target_include_directories(${library} PUBLIC ${arg_DIRECTORY})
  target_link_libraries(${library} PUBLIC orven_runtime_stubs)
endfunction()
