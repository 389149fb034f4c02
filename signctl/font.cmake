target_sources(signctl PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/font_cmds.cpp)
