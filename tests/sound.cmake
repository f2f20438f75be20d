vovedad_add_test(NAME tst_sound SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_sound.cpp LIBS sound Qt6::Core)
vovedad_add_test(NAME tst_soundfake SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_soundfake.cpp
                 LIBS soundfake Qt6::Core)
vovedad_add_test(NAME tst_soundassets SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_soundassets.cpp
                 LIBS sound Qt6::Core)
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH vovedad_source_dir)
target_compile_definitions(tst_soundassets PRIVATE VOVEDAD_SOURCE_DIR="${vovedad_source_dir}")
