target_sources(signctl PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/link_cmds.cpp)
