vovedad_add_test(NAME tst_mainwindow SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_mainwindow.cpp LIBS ui soundfake assets)
vovedad_add_test(NAME tst_startup SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_startup.cpp LIBS ui soundfake assets)
vovedad_add_test(NAME tst_exitsummary SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_exitsummary.cpp LIBS ui soundfake assets)
