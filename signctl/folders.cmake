target_sources(signctl PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/folders_cmds.cpp)
target_link_libraries(signctl PRIVATE sign_platform)
