# The folder boundaries: which folder's code may include which, and which of
# its headers a folder offers the others. This table is the build's only
# statement of them: every library and program of the game and the servers is
# compiled against a view of the tree made from it (ludo_use_view), with no
# include path to the whole tree, so an include that the table does not allow
# fails to compile. The `boundaries_*` tests (tests/cmake) check that every
# folder's real includes agree with the table and that a wrong-way include is
# refused. Tests and benchmarks are outside the table: they see the whole tree.
#
# ludo_boundary(FOLDER [CLOSED] [WHOLE] [USES folder...] [EXPORTS header...])
#   USES     the folders whose headers FOLDER includes (its own always); the
#            library of FOLDER links theirs.
#   EXPORTS  the headers (paths from the repository root) that the other
#            folders may include; none named: the whole folder. A folder sees
#            the exports of what it uses and of what those use in turn, as
#            their headers include them.
#   CLOSED   no header of FOLDER is for the others (but WHOLE ones).
#   WHOLE    FOLDER sees the whole of what it uses: the scene set-up, which
#            registers every subsystem's components.
#
# To allow a new include: add the folder to USES (and, for a game folder, the
# header to the EXPORTS of its own folder), then reconfigure.

# --- What the game and both servers share: the log, the command-line reader,
# a free loopback port and a connection to one, the benchmarks' child processes,
# the fuzz replay driver. It includes nothing of ours.
ludo_boundary(base)

# --- Engine modules: the platform layer. Internal headers stay behind
# LUDO_ENGINE_INTERNAL (engine/gui/internal.h and the like).
ludo_boundary(engine/core      USES base)
ludo_boundary(engine/res       USES engine/core)
ludo_boundary(engine/locale    USES engine/core)
ludo_boundary(engine/prefs     USES engine/core)
ludo_boundary(engine/analytics USES engine/core engine/prefs)
ludo_boundary(engine/audio     USES engine/core engine/res)
ludo_boundary(engine/desktop   USES engine/core engine/res)
ludo_boundary(engine/driver    USES engine/core)
ludo_boundary(engine/gui       USES engine/core engine/res)
ludo_boundary(engine/net       USES engine/core protocol)
ludo_boundary(engine/physics   USES engine/core)
ludo_boundary(engine/render    USES engine/core engine/res)
ludo_boundary(engine/tween     USES engine/core)
ludo_boundary(engine/ui        USES engine/core engine/gui engine/res)
ludo_boundary(engine/web       USES engine/core)
ludo_boundary(engine/ads       USES engine/core engine/gui engine/locale engine/prefs engine/res)
ludo_boundary(engine/runtime   USES base engine/ads engine/audio engine/core engine/desktop engine/driver engine/gui
                                    engine/locale engine/physics engine/prefs engine/render engine/res engine/tween
                                    engine/ui engine/web)

# --- The relay's wire codec, its room rules and the ENet start-up: one
# library shared by the game's engine/net, the relay and their fuzzers.
# Its files live in engine/net, beside the client that speaks it.
ludo_boundary(protocol
    EXPORTS engine/net/relay_wire.h engine/net/relay_rooms.h engine/net/relay_transport.h engine/net/enet_init.h)

# --- The servers: their own folders and the protocol, nothing of the game.
ludo_boundary(relay USES protocol base)
ludo_boundary(services USES base)

# --- The game's subsystems. What one offers another is its seam headers.
ludo_boundary(match/rules)
ludo_boundary(audio
    USES engine/audio engine/core engine/prefs
    # the sound hook that the match and the shell play through; the shell's settings drive the controllers
    EXPORTS audio/sound_effects.h audio/audio_controller.h audio/music_controller.h)
# The match plays its sounds through the audio subsystem's hook and leaves room
# for the ads service's banner (engine/ads); it sees nothing of the shell.
ludo_boundary(match
    USES engine/ads engine/core engine/gui engine/locale engine/physics engine/prefs engine/render engine/res
         engine/ui match/rules audio
    EXPORTS
        # what the match needs of the shell (the shell implements it) and the seats it owns
        match/match_settings.h match/seat_table.h match/current_match.h
        # how the shell starts a match and shows its statistics
        match/match_entry.h match/match_statistics.h
        # how online play drives a match: its seam and the components it steers
        match/match_online.h match/ludo_game_logic.h match/match_calls.h match/match_screen.h
        match/match_record.h match/match_states.h)
ludo_boundary(dialogs CLOSED
    USES engine/audio engine/core engine/gui engine/locale engine/tween engine/ui)
ludo_boundary(shell
    USES engine/analytics engine/core engine/driver engine/gui engine/locale engine/prefs engine/render engine/res
         engine/ui engine/web match audio
    # what online play and the ads see of the shell
    EXPORTS shell/shell_requests.h)
ludo_boundary(online CLOSED
    USES engine/core engine/gui engine/locale engine/net engine/runtime protocol match match/rules shell)
ludo_boundary(ads CLOSED
    USES engine/ads engine/analytics engine/core engine/locale engine/prefs engine/ui shell)
# The scene set-up registers every subsystem's components.
ludo_boundary(app CLOSED WHOLE
    USES engine/ads engine/analytics engine/core engine/driver engine/render engine/res engine/runtime engine/ui
         match match/rules shell online audio dialogs ads)
