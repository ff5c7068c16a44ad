#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (fuzz/corpus/<target>/).

Each seed is one meaningful scenario in the byte format the target decodes
(fuzz_ini_store.cpp; ServerSession in server_events.cpp; fuzz_players_file.cpp
takes the file's text as it is). Run it again after
changing a format; inputs found by fuzzing are added next to these by hand,
or rewritten here when the format changes (as nan_coordinate_in_a_message and
detach_on_a_single_player_map were).
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(bytes(data))


# --- fuzz_ini_store -------------------------------------------------------

def ini_input(text, ops, mode=0, marker=0, missing=False):
    body = text.encode("latin-1") if isinstance(text, str) else text
    options = mode | (4 if missing else 0) | (marker << 3)
    return list(struct.pack("<H", len(body))) + list(body) + [options] + ops


def name(text):
    raw = text.encode("latin-1")
    return [0x80, len(raw)] + list(raw)


def section(text):
    return [0] + name(text)


def key(text):
    return [1] + name(text)


GET_STRING, GET_INT, GET_DOUBLE, GET_BOOL = 2, 3, 4, 5
LIST_COUNT, NULLS = 7, 9


def get_string(size):
    return [GET_STRING, size]


def separators(index):
    return [6, index]  # 0 ":,", 4 "" (list mode off), 0xFF null


def list_select(element):
    return [8, element]


def ini_seeds():
    with open(os.path.join(HERE, "..", "dist", "emberline_mm.ini"), "rb") as f:
        # The sample file without its comment lines: every setting, small.
        sample = b"".join(line for line in f if not line.startswith(b";"))
    write("fuzz_ini_store", "sample_ini_cstrike_reads",
          ini_input(sample, section("cstrike") + key("DefaultWidth") + [GET_DOUBLE] + key("AmmoIdIsFlag") +
                    [GET_BOOL] + separators(0) + key("DefaultColor") + [LIST_COUNT] + list_select(2) +
                    [GET_INT] + separators(4) + key("DefaultColor") + get_string(8) + [NULLS]))
    write("fuzz_ini_store", "odd_syntax",
          ini_input("top=1\r\n[a]\r\nk = v ; c\r\n[a]\r\nk=dup\r\n[b\r\n=novalue\r\nx=\r\n  [ c ]  \r\ny=1e999\r\n"
                    "z=-2147483649\r\nw=0x1F\r\nv=nan\r\n",
                    section("") + key("top") + [GET_INT] + section("a") + key("k") + get_string(3) +
                    get_string(255) + section(" c ") + section("c") + key("y") + [GET_DOUBLE] + key("z") +
                    [GET_INT] + key("w") + [GET_INT] + key("v") + [GET_DOUBLE] + section("b") + key("x") +
                    [GET_BOOL]))
    write("fuzz_ini_store", "lists_and_blanks",
          ini_input("[s]\nc=255:0:0\nd= 1 , 2 ,, 3 \ne=\nf=:::\ng=a b\tc\n",
                    section("s") + separators(0) + key("c") + [LIST_COUNT] + list_select(0) + [GET_INT] +
                    list_select(3) + [GET_INT] + key("d") + [LIST_COUNT] + list_select(1) + get_string(4) +
                    key("e") + [LIST_COUNT] + key("f") + [LIST_COUNT] + separators(2) + key("g") +
                    [LIST_COUNT] + list_select(0xFF) + separators(0xFF) + key("g") + get_string(0)))
    write("fuzz_ini_store", "nul_bytes_and_no_comments",
          ini_input(b"[s]\nk=ab\x00cd ; not a comment\n\x00[t]\nj=true\n", section("s") + key("k") +
                    get_string(64) + section("t") + key("j") + [GET_BOOL], marker=2))
    write("fuzz_ini_store", "missing_file_write_mode", ini_input("", section("") + [GET_INT], mode=2, missing=True))


# --- fuzz_server ----------------------------------------------------------

VALVE, CSTRIKE, TFC, DOD, GEARBOX, NS = range(6)
JOIN, BOT, PROXY, LEAVE, SWITCH, MESSAGE, UNENDED, FRAMES, PACK, CHAT, CVAR, STATE, MAP, INI, TOGGLE, RELOAD, \
    THINK, ADMIN = range(18)
MODELS = ["gign", "terror", "leet", "arctic", "guerilla", "urban", "gsg9", "sas", "commander", "", "g",
          "ctf_blue", "opfor", "Arctic", "x", "gu"]
CVARS = ["emberline_on", "emberline_beam", "emberline_dot", "emberline_beamsize", "emberline_dotsize",
         "emberline_enemysees", "emberline_allowsetoff", "emberline_show_own_beam", "emberline_show_own_dot",
         "emberline_fix_own_position", "emberline_debug", "emberline_hidingbeams", "emberline_showingbeams",
         "emberline_version", "developer", "glowstreak_on", "glowstreak_beam", "glowstreak_dot",
         "emberline_laser_default", "emberline_maxdistance", "emberline_move_threshold", "emberline_remember"]
VALUES = ["0", "1", "-1", "nan", "-nan", "inf", "-inf", "1e39", "-1e39", "3.4e38", "2147483648", "-2147483649",
          "0.5", "0.99", "1.0", "", "1e-45", "%s%s%n%x", "  7  ", "2", "0.05", "300"]


def header(game, deathmatch=1, frametime=0):
    dm = {1: 0, 0: 7, 2: 6}[deathmatch]
    return [game, dm, 0, frametime]


def text(s):
    raw = s.encode("latin-1")
    return [len(raw)] + list(raw)


def join(index, model="gign", team=1, kind=JOIN, route=0):
    out = [kind, index - 1, 0, 1, MODELS.index(model), team + 1]
    return out + ([route] if kind == BOT else [])


def switch(index, weapon):
    return [SWITCH, index - 1, weapon + 4, 30]


def frames(n):
    out = []
    while n > 0:
        out += [FRAMES, min(n, 8) - 1]
        n -= 8
    return out


def chat(index, line_index):  # 0 "hidebeam", 1 "showbeam"
    return [CHAT, index - 1, 0, line_index]


def cvar(name, value):
    return [CVAR, 1, CVARS.index(name), VALUES.index(value)]


def state(index, sub, payload):
    return [STATE, index - 1, sub] + payload


def float_bits(value):
    return [3] + list(struct.pack("<f", value))  # ByteReader::Float, any bit pattern


def nan_float():
    return [2, 0]  # the table of awkward values: NaN


def pack(viewer, slot, dot=False):
    return [PACK, viewer, slot * 2 + (1 if dot else 0), 0, 0, 0]


def structured_ini(lines):
    """lines: (what, value index, suffix index or None) as StructuredIni reads them."""
    out = [len(lines) - 1]
    for what, value, suffix in lines:
        out += [what, value] + ([] if what & 0x80 else [suffix])
    return out


def map_change(world_keys=(), entities=(), deathmatch=None):
    out = [MAP, 1, len(world_keys)]
    for k, v in world_keys:
        out += [200] + text(k) + [200] + text(v)
    out += [1]  # one wall
    out += [0, 9, 0, 0xF0, 0, 0xF0, 0, 10, 0, 0x10, 0, 0x10]  # x 288..320, y/z -512..512
    out += [0, 0, len(entities)]
    for keys in entities:
        out += [200] + text(keys[0][1]) + [len(keys) - 1]
        for k, v in keys[1:]:
            out += [200] + text(k) + [200] + text(v)
    out += [0 if deathmatch is None else (224 | deathmatch)]
    return out


def server_seeds():
    write("fuzz_server", "cstrike_two_players_and_a_bot",
          header(CSTRIKE) + join(1, "gign", 2) + join(2, "terror", 1) + join(3, "sas", 2, BOT, 0) +
          switch(1, 5) + switch(2, 7) + switch(3, 3) + frames(8) + pack(1, 2) + pack(2, 1, True) +
          chat(1, 0) + frames(4) + chat(1, 1) + frames(4) + [LEAVE, 1] + frames(2))
    write("fuzz_server", "tfc_alliances_from_the_map",
          header(TFC) + map_change(entities=[[("classname", "info_tfdetect"), ("team1_allies", "2"),
                                               ("team2_allies", "1")]]) +
          join(1, "x", 1) + join(2, "x", 2) + join(3, "x", 3) + switch(1, 4) + switch(2, 4) + switch(3, 4) +
          cvar("emberline_enemysees", "0") + frames(8) + pack(3, 1) + pack(1, 2, True))
    write("fuzz_server", "gearbox_capture_the_flag",
          header(GEARBOX) + map_change(world_keys=[("defaultctf", "1")]) + join(1, "ctf_blue", 1) +
          join(2, "opfor", 2) + join(4, "x", 1, BOT, 2) + switch(1, 2) + switch(2, 2) + switch(4, 2) + frames(12) +
          map_change() + frames(4))
    write("fuzz_server", "nan_and_huge_values",
          header(VALVE) + join(1) + join(2) + switch(1, 1) + switch(2, 5) + frames(2) +
          cvar("emberline_beamsize", "nan") + cvar("emberline_dotsize", "inf") + cvar("emberline_on", "1e39") +
          cvar("emberline_show_own_beam", "2147483648") + frames(2) + state(1, 7, nan_float() * 3) +
          state(2, 0, nan_float()) + state(1, 5, float_bits(3.4e38) * 3) + frames(8) +
          cvar("emberline_beam", "-inf") + cvar("emberline_dot", "-nan") + frames(4))
    write("fuzz_server", "weapon_messages_of_every_shape",
          header(DOD) + join(1, "x", 1) + join(2, "x", 2) +
          [MESSAGE, 0, 0, 1, 4, 0x80, 1, 0, 0, 0, 0x83, 0xFF, 0xFF, 0xFF, 0x7F, 0, 9, 0, 9] +
          [UNENDED, 0, 0, 2, 2, 1, 0, 1, 0, 0, 7, 0] + [MESSAGE, 1, 2, 0, 2, 6, 0, 0, 0, 9] +
          switch(2, 31) + switch(1, 40) + [SWITCH, 0, 250, 0, 0, 0, 0x80, 3] + frames(6))
    write("fuzz_server", "ini_reloads_good_and_bad",
          header(NS) + join(1, "x", 1) + switch(1, 3) + frames(2) +
          [INI, 0x00] + structured_ini([(0x80, 2, None), (0x81, 12, None), (3, 6, 0), (3, 1, 3), (3, 7, 6)]) +
          frames(2) +
          [INI, 0x02, 12, 0] + list(b"[ns]\n3_width") + frames(2) + [INI, 0x86] + frames(2) +
          [INI, 0x83, 7, 0] + list(b"\x00[ns]\n=") + frames(2))
    write("fuzz_server", "forced_reload_and_map_changes",
          header(CSTRIKE) + join(1) + join(2, "terror") + switch(1, 5) + switch(2, 5) + frames(6) +
          [RELOAD, 0] + frames(2) + [RELOAD, 1] + map_change() + switch(1, 5) + frames(6) +
          map_change(deathmatch=0) + frames(3) + [LEAVE, 1] + map_change(deathmatch=1) + frames(3))
    # Found by fuzzing: NaN and infinite coordinates and angles in a message
    # (the simulated engine's conversion to integers was undefined).
    write("fuzz_server", "nan_coordinate_in_a_message",
          header(VALVE) + join(1) + [MESSAGE, 1, 3, 0, 3, 5, 0, 2, 0, 4, 0, 2, 2, 5, 0, 2, 3] + frames(1))
    # Off multiplayer the slots still hold the last multiplayer map's
    # entities, whose edicts the new map's own entities take over: detach
    # must not mark those.
    write("fuzz_server", "detach_on_a_single_player_map",
          header(VALVE) + join(1) + switch(1, 5) + frames(2) +
          map_change(entities=[[("classname", "info_player_start")], [("classname", "func_illusionary")]],
                     deathmatch=0) + [RELOAD, 0] + frames(1))
    write("fuzz_server", "bots_proxies_and_leaves",
          header(VALVE) + join(1, kind=BOT, route=0) + join(2, kind=BOT, route=1) + join(3, kind=BOT, route=2) +
          join(4, kind=PROXY) + join(5) + switch(1, 2) + switch(2, 2) + switch(3, 2) + switch(5, 2) + frames(6) +
          [LEAVE, 1] + [LEAVE, 3] + join(3) + [TOGGLE, 0x85] + switch(3, 2) + frames(4) + [TOGGLE, 0x00] +
          frames(4) + [THINK, 4] + pack(0, 2) + pack(33, 2, True))
    # The admin's commands: the status, a player by userid and by name, all
    # of them, a bot's view, a bad call, and joins at emberline_laser_default 0.
    write("fuzz_server", "admin_steers_the_lasers",
          header(CSTRIKE) + join(1) + join(2, "terror") + join(3, "sas", 2, BOT, 0) + switch(1, 5) +
          switch(2, 5) + switch(3, 5) + frames(2) + [ADMIN, 0] +
          [ADMIN, 1, 0, 1, 0, 1] + frames(2) + [ADMIN, 1, 100, 0, 0, 3] + [ADMIN, 1, 240, 0, 0, 1] +
          [ADMIN, 1, 0, 2, 0, 3] + [ADMIN, 3] + text("Player1 laser") + [ADMIN, 2] + [LEAVE, 0] + join(1) +
          switch(1, 5) + frames(2) + [ADMIN, 1, 240, 0, 0, 0] + frames(2) + [ADMIN, 0])

    # The reach, the move threshold and remembered choices together, with a
    # laser an admin turns off and on, and a map change between.
    write("fuzz_server", "reach_threshold_and_remembered_switch",
          header(CSTRIKE) + join(1, "gign", 2) + join(2, "sas", 2) + join(3, "terror", 1) + switch(1, 5) +
          switch(2, 5) + switch(3, 7) + cvar("emberline_move_threshold", "0.05") +
          cvar("emberline_maxdistance", "300") + cvar("emberline_remember", "1") + frames(8) +
          [ADMIN, 1, 0, 1, 0, 1] + frames(4) + [ADMIN, 1, 0, 1, 0, 0] + frames(4) + [ADMIN, 1, 0, 2, 0, 1] +
          map_change() + switch(1, 5) + switch(2, 5) + frames(6) + cvar("emberline_maxdistance", "0") + frames(4))


# --- fuzz_players_file ----------------------------------------------------

def players_seeds():
    write("fuzz_players_file", "two_players",
          b"emberline_players 1\n"
          b"# auth ID, laser on|off, view show|hide; the player seen longest ago first\n"
          b"STEAM_0:1:2345678 on show\nSTEAM_0:0:8765432 off hide\n")
    write("fuzz_players_file", "bad_lines",
          b"emberline_players 1\r\nSTEAM_0:1:1 on\r\nBOT off hide\nSTEAM_0:1:2 on show\n"
          b"STEAM_0:1:2 off hide\n  \t# note\n" + b"x" * 200 + b"\nemberline_players 2\nSTEAM_0:1:3 on show\n")


if __name__ == "__main__":
    ini_seeds()
    server_seeds()
    players_seeds()
