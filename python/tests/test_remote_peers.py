"""A peer on another machine, as the servers see it: a second network namespace joined to this one
by a veth pair. Worlds whose RemoteView is off are hidden from it (pages, VRML text, the world list,
the live channel and the VR protocol), and shown once RemoteView is on; this machine sees them all.
Needs the rights to make namespaces and links (root); skips otherwise."""

import os
import subprocess
import sys

import pytest

from test_network import ENV, run_while_pumping, served, status  # noqa: F401 (served is a fixture)

UPGRADE = ("-H", "Upgrade: websocket", "-H", "Connection: Upgrade", "-H", "Sec-WebSocket-Version: 13",
           "-H", "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==")
LIST_WORLDS = ("import socket, sys; from lumora import vrp_client as v; "
               "s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.settimeout(5); "
               "s.sendto(v.message(0, v.LIST_WORLDS), (sys.argv[1], int(sys.argv[2]))); "
               "print(v.describe(s.recvfrom(65536)[0])[1])")


def ip(*args):
    return subprocess.run(["ip", *args], capture_output=True, text=True, timeout=10)


@pytest.fixture
def remote_namespace():
    """(namespace, this side's address): a namespace whose only way out is a veth pair to here."""
    if os.geteuid() != 0:
        pytest.skip("making a network namespace needs root")
    tag = os.getpid() % 100000
    namespace, here, there = f"lumora{tag}", f"lumh{tag}", f"lumr{tag}"
    # A /30 of 10.213.0.0/16 of this run's own, so that parallel runs do not meet.
    block = (tag % 16384) * 4
    here_address = f"10.213.{block // 256}.{block % 256 + 1}"
    there_address = f"10.213.{block // 256}.{block % 256 + 2}"
    made = ip("netns", "add", namespace)
    if made.returncode != 0:
        pytest.skip(f"no network namespace: {made.stderr.strip()}")
    try:
        steps = [("link", "add", here, "type", "veth", "peer", "name", there),
                 ("link", "set", there, "netns", namespace),
                 ("addr", "add", f"{here_address}/30", "dev", here),
                 ("link", "set", here, "up"),
                 ("-n", namespace, "addr", "add", f"{there_address}/30", "dev", there),
                 ("-n", namespace, "link", "set", there, "up"),
                 ("-n", namespace, "link", "set", "lo", "up")]
        for step in steps:
            done = ip(*step)
            if done.returncode != 0:
                pytest.skip(f"ip {' '.join(step)}: {done.stderr.strip()}")
        yield namespace, here_address
    finally:
        ip("link", "del", here)
        ip("netns", "del", namespace)


def in_namespace(namespace, *args):
    return ["ip", "netns", "exec", namespace, *args]


def fetch(namespace, url, *headers):
    code, out, err = run_while_pumping(in_namespace(namespace, "curl", "-s", "-i", "--max-time", "10", *headers, url))
    assert code == 0, err
    return out


def vrp_hello(namespace, address, port, world):
    code, out, _ = run_while_pumping(in_namespace(namespace, sys.executable, "-m", "lumora", "vrp-client", address,
                                                  str(port), str(world), "--messages", "1"))
    return out.decode().strip()


def test_a_remote_peer_sees_only_worlds_with_remote_view_on(served, remote_namespace):
    tv, world, http_port, vr_port = served
    namespace, address = remote_namespace
    base = f"http://{address}:{http_port}"

    # RemoteView off: hidden from the other machine...
    tv("SetSceneProperty", world, "RemoteView", "off")
    assert status(fetch(namespace, f"{base}/worlds/{world}/world.wrl")) == "HTTP/1.1 404 Not Found"
    assert status(fetch(namespace, f"{base}/worlds/{world}/index.html")) == "HTTP/1.1 404 Not Found"
    assert f"/worlds/{world}/index.html".encode() not in fetch(namespace, f"{base}/worldlist.html")
    assert status(fetch(namespace, f"{base}/worlds/{world}/live", *UPGRADE)) == "HTTP/1.1 404 Not Found"
    assert vrp_hello(namespace, address, vr_port, world) == \
        "seq=1 Error World does not exist, is closed or not accessible"
    code, out, err = run_while_pumping(in_namespace(namespace, sys.executable, "-c", LIST_WORLDS, address,
                                                    str(vr_port)))
    assert code == 0, err
    assert out.decode().strip() == "seq=0 WorldList"
    # ... while this machine sees it from 127.0.0.1. Only that address and the one the host name
    # resolves to are local: from its own veth address this machine is a stranger too.
    code, out, err = run_while_pumping(["curl", "-s", "-i", f"http://127.0.0.1:{http_port}/worlds/{world}/world.wrl"])
    assert status(out) == "HTTP/1.1 200 OK"
    code, out, err = run_while_pumping(["curl", "-s", "-i", f"{base}/worlds/{world}/world.wrl"])
    assert status(out) == "HTTP/1.1 404 Not Found"

    # RemoteView on: the other machine sees it too.
    tv("SetSceneProperty", world, "RemoteView", "on")
    answer = fetch(namespace, f"{base}/worlds/{world}/world.wrl")
    assert status(answer) == "HTTP/1.1 200 OK"
    assert b"DEF Mover Transform" in answer
    assert f"/worlds/{world}/index.html".encode() in fetch(namespace, f"{base}/worldlist.html")
    assert vrp_hello(namespace, address, vr_port, world) == f"seq=1 Hello word=0x56520410 /worlds/{world}/world.wrl"
    code, out, err = run_while_pumping(in_namespace(namespace, sys.executable, "-c", LIST_WORLDS, address,
                                                    str(vr_port)))
    assert out.decode().strip().startswith(f"seq=0 WorldList {world} ")
