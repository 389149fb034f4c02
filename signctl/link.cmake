target_sources(signctl PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/link_cmds.cpp
                               ${CMAKE_CURRENT_SOURCE_DIR}/signrunner.h
                               ${CMAKE_CURRENT_SOURCE_DIR}/signrunner.cpp)
target_link_libraries(signctl PRIVATE sign_link sign_playlist sign_settings sign_platform Qt6::Network
                      Qt6::SerialPort)
