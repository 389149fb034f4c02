target_sources(signctl PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/formats_cmds.cpp)
target_link_libraries(signctl PRIVATE sign_anx sign_playlist Qt6::Gui)
