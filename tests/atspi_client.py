#!/usr/bin/python3
"""A screen reader's view of the player, through AT-SPI (pyatspi), for the tests.

  atspi_client.py listen          prints every object event of the player's window as it
                                  comes, one line each: type, role, name, detail1, value
  atspi_client.py tree            waits for the player's window, then prints it and what it
                                  holds, one line each: role, name, description, actions,
                                  states (the fields parted by tabs, lists by commas)
  atspi_client.py do NAME ACTION  performs the action of the object so named in the window

The player is the application named QuilbyMP3Player on the accessibility bus of the session
bus that DBUS_SESSION_BUS_ADDRESS names. An error ends the client with a message and status 1.
"""

import sys
import time

import pyatspi

PLAYER = "QuilbyMP3Player"
WAIT_SECONDS = 20


def fail(message):
    print(message, file=sys.stderr, flush=True)
    sys.exit(1)


def player_window():
    """The player's top-level window, once the player has shown it."""
    end = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < end:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == PLAYER and app.childCount > 0:
                return app[0]
        time.sleep(0.1)
    fail("no window of %s on the accessibility bus" % PLAYER)


def descendants(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def actions(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def states(node):
    return sorted(pyatspi.stateToString(state) for state in node.getState().getStates())


def line(*fields):
    return "\t".join(str(field) for field in fields)


def tree():
    window = player_window()
    for node in [window] + list(descendants(window)):
        print(line(node.getRoleName(), node.name, node.description, ",".join(actions(node)),
                   ",".join(states(node))))


def do(name, wanted):
    window = player_window()
    for node in descendants(window):
        if node.name == name:
            names = actions(node)
            if wanted not in names:
                fail("%r offers %s, not %s" % (name, names, wanted))
            node.queryAction().doAction(names.index(wanted))
            print("done")
            return
    fail("nothing named %r in the window" % name)


def listen():
    def heard(event):
        try:
            app = event.host_application
            if app is None or app.name != PLAYER:
                return
            source = event.source
            print(line(event.type, source.getRoleName(), source.name, event.detail1, event.any_data),
                  flush=True)
        except Exception:  # an object gone meanwhile
            pass

    pyatspi.Registry.registerEventListener(heard, "object")
    print("listening", flush=True)
    pyatspi.Registry.start()


def main(args):
    if args == ["listen"]:
        listen()
    elif args == ["tree"]:
        tree()
    elif len(args) == 3 and args[0] == "do":
        do(args[1], args[2])
    else:
        fail(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
