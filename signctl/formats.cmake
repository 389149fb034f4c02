target_sources(signctl PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/formats_cmds.cpp)
