target_sources(signctl PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/font_cmds.cpp)
target_link_libraries(signctl PRIVATE sign_fonts sign_signtext sign_platform Qt6::Gui)
