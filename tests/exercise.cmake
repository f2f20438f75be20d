vovedad_add_test(NAME tst_exercise SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_exercise.cpp LIBS exercise)
