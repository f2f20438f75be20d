# cmake -DSOURCE_DIR=<tree> -DWORK=<folder> -P tst_rooms.cmake: the rule of the rooms, checked on
# copies of the rooms with one include planted in each, fails naming the file and the rule;
# the rooms as they are pass.
cmake_minimum_required(VERSION 3.25)
include(${SOURCE_DIR}/cmake/Rooms.cmake)

function(check tree expect_failure expect_text)
    execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree}
        -P ${SOURCE_DIR}/cmake/CheckRooms.cmake
        RESULT_VARIABLE code ERROR_VARIABLE err OUTPUT_QUIET)
    if(expect_failure AND code EQUAL 0)
        message(FATAL_ERROR "${tree}: the check passed; expected: ${expect_text}")
    elseif(NOT expect_failure AND NOT code EQUAL 0)
        message(FATAL_ERROR "${tree}: the check failed:\n${err}")
    endif()
    string(REPLACE "\n" " " err "${err}")
    string(REGEX REPLACE " +" " " err "${err}")
    string(FIND "${err}" "${expect_text}" at)
    if(expect_failure AND at EQUAL -1)
        message(FATAL_ERROR "${tree}: the message does not say \"${expect_text}\":\n${err}")
    endif()
endfunction()

# A copy of the rooms, with line appended to file.
function(plant name file line)
    set(tree ${WORK}/${name})
    file(REMOVE_RECURSE ${tree})
    foreach(entry IN LISTS VOVEDAD_ROOMS)
        string(REGEX MATCH "^[a-z]+" room "${entry}")
        file(COPY ${SOURCE_DIR}/${room} DESTINATION ${tree})
    endforeach()
    if(file)
        file(APPEND ${tree}/${file} "${line}\n")
    endif()
    set(tree ${tree} PARENT_SCOPE)
endfunction()

plant(asis "" "")
check(${tree} FALSE "")

plant(up app/Screen.cpp "#include \"ui/Forms.h\"")
check(${tree} TRUE "app/Screen.cpp includes ui/Forms.h: the room app may include only app, results, sound")
check(${tree} TRUE "The rule of the rooms (cmake/Rooms.cmake) is broken")

plant(doubles results/Strings.cpp "#  include <testing/FakeSound.h>")
check(${tree} TRUE "results/Strings.cpp includes testing/FakeSound.h: the room results may include only results")

plant(sideways platform/DesktopServices.h "#include \"ui/Unit1.h\"")
check(${tree} TRUE "platform/DesktopServices.h includes ui/Unit1.h")

# Toolkit headers and a room's own are no rooms.
plant(own exercise/Exercise.cpp "#include <QtCore/QString>\n#include \"exercise/Exercise.h\"")
check(${tree} FALSE "")

file(REMOVE_RECURSE ${WORK})
