target_sources(signctl PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/status_cmds.cpp)
