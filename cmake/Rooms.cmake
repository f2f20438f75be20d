# The rule of the rooms: each room's files include headers of their own room and of the rooms
# listed beside it, and of no other. A room lists only rooms above it in this table, so the
# rooms point one way. The programs on top (main.cpp, tools/, tests/, fuzz/, bench/) may include
# any room; only tests include testing/.
set(VOVEDAD_ROOMS
    "exercise:"
    "results:"
    "sound:"
    "assets:"
    "app: results sound"
    "ui: app assets exercise results sound"
    "platform: app exercise results sound"
    "testing: app results sound"
    "viewer: app assets results"
)
