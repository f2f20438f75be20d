vovedad_add_test(NAME tst_rewardwindow SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_rewardwindow.cpp LIBS ui soundfake assets)
