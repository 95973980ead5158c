# The label "slow" marks the end-to-end tests: those that build generated
# programs with the C++ compiler and omniORB, install the package or run
# whole applications. scripts/test --quick leaves them out
# (ctest -LE slow); the whole suite runs them.

# Adds "slow" to the labels of the GoogleTest cases of a test program (as
# gtest_discover_tests registers them) whose names match the regular
# expression. `labels` are the program's other labels, which the cases keep.
function(orven_slow_gtests target labels regex)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_slow_labels.cmake)
  file(WRITE ${file} "foreach(t IN LISTS ${target}_TESTS)
  if(t MATCHES [==[${regex}]==])
    set_tests_properties(\"\${t}\" PROPERTIES LABELS [==[${labels};slow]==])
  endif()
endforeach()
")
  # Run by CTest after the cases found by gtest_discover_tests are defined.
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()
