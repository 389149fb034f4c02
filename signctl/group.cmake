target_sources(signctl PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/group_cmds.cpp)
target_link_libraries(signctl PRIVATE sign_publish sign_link sign_playlist sign_settings
                      sign_platform Qt6::Network Qt6::SerialPort)
