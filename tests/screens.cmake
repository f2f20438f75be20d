# Screen fitting, the information window and the previous-results window.
vovedad_add_test(NAME tst_screenfit SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_screenfit.cpp LIBS ui soundfake assets)
vovedad_add_test(NAME tst_infowindow SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_infowindow.cpp LIBS ui soundfake assets)
vovedad_add_test(NAME tst_resultswindow SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_resultswindow.cpp LIBS ui soundfake assets)
