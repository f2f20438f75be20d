# The results room: Windows-1252, date pictures, line rules, the results file.
vovedad_add_test(NAME tst_cp1252 SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_cp1252.cpp LIBS results)
vovedad_add_test(NAME tst_dateformat SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_dateformat.cpp LIBS results)
vovedad_add_test(NAME tst_resultslines SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_resultslines.cpp LIBS results)
vovedad_add_test(NAME tst_resultsfile SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_resultsfile.cpp LIBS results)
