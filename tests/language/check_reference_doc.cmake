# docs/rcx-code.md is what kelvaro-reference writes from the tables today, byte for byte.
# Usage: cmake -DTOOL=kelvaro-reference -DDOC=docs/rcx-code.md -DOUT=scratch.md -P check_reference_doc.cmake
execute_process(COMMAND ${TOOL} markdown ${OUT} RESULT_VARIABLE written)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "kelvaro-reference failed: ${written}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${DOC} RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "${DOC} differs from the tables; build the target rcx-code-doc and commit it")
endif()
