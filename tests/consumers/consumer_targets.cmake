# SPDX-License-Identifier: MIT
# An outside project's own targets over TextTransformDemo::base64 and ::rc4:
# the checks in the program ${consumer_program}, and the same checks in a
# shared library of the project's own, which a second program calls. When
# the libraries are static, that shared library holds their code.
set(consumer_dir ${CMAKE_CURRENT_LIST_DIR})
add_executable(${consumer_program} ${consumer_dir}/consumer_test.cpp
                                   ${consumer_dir}/consumer_checks.cpp)
target_link_libraries(${consumer_program} PRIVATE TextTransformDemo::base64 TextTransformDemo::rc4)
add_library(consumer_checks SHARED ${consumer_dir}/consumer_checks.cpp)
target_link_libraries(consumer_checks PRIVATE TextTransformDemo::base64 TextTransformDemo::rc4)
add_executable(shared_consumer_test ${consumer_dir}/consumer_test.cpp)
target_link_libraries(shared_consumer_test PRIVATE consumer_checks)
