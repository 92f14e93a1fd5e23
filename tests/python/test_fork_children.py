# adapt_mesh in a process forked while another thread's call is inside the engine (os.fork, a
# multiprocessing pool started by fork): the child's calls run, on the process's own streams.
# The other thread's call is held inside the engine by a hook library (tests/support/
# hold_hook.c) until the test lets it go; each child is bounded in time.
import os

import pytest

from conftest import DATA, hold_lines, run_python

HOOK = os.environ.get("DRAVIK_TEST_HOLD_HOOK")

# A thread's call held inside the engine, its streams in the module's pipes; forget() in a
# child drops everything of the hold.
HELD = """if True:
    import multiprocessing, signal, threading
""" + hold_lines(4) + """    streams = [os.fstat(k).st_ino for k in (1, 2)]
    held = {}
    def hold():
        held["vertices"] = len(pykro.adapt_mesh(cube, {"hmax": 0.3, "options": "-imem 1"})["xyz"])
    thread = threading.Thread(target=hold)
    thread.start()
    assert os.read(arrived_r, 1)
    def forget():
        for k in ("DRAVIK_TEST_HOLD_ARRIVED", "DRAVIK_TEST_HOLD_GO"):
            os.environ.pop(k, None)
        for fd in (arrived_r, arrived_w, go_r, go_w):
            os.close(fd)
    def own_run():
        same = [os.fstat(k).st_ino for k in (1, 2)] == streams
        return same, len(pykro.adapt_mesh(cube, {"hmax": 0.3, "options": "-imem 1"})["xyz"])
"""


def held_run(workdir, body):
    if HOOK is None:
        pytest.skip("DRAVIK_TEST_HOLD_HOOK names the hook library")
    code = HELD % {"hook": HOOK, "cube": str(DATA / "cube.mesh")} + body + """
    os.close(go_w)
    thread.join()
    print("HELD", held.get("vertices"))
"""
    done = run_python(code, workdir)
    assert done.returncode == 0, done.stdout + done.stderr
    lines = done.stdout.split("\n")
    # The held call, let go, ends as it would have: the cube coarsened at 0.3.
    assert 0 < int(next(l for l in lines if l.startswith("HELD")).split()[1]) < 141
    return lines


def test_a_child_of_os_fork_runs_beside_a_call_held_in_the_engine(workdir):
    lines = held_run(workdir, """
    pid = os.fork()
    if pid == 0:
        forget()
        signal.alarm(30)
        same, vertices = own_run()
        os._exit(0 if same and 0 < vertices < 141 else 1)
    _, status = os.waitpid(pid, 0)
    print("CHILD", "waited" if os.WIFSIGNALED(status) else os.WEXITSTATUS(status))
""")
    assert "CHILD 0" in lines


def test_a_pool_started_by_fork_runs_beside_a_call_held_in_the_engine(workdir):
    lines = held_run(workdir, """
    with multiprocessing.get_context("fork").Pool(1, initializer=forget) as pool:
        try:
            same, vertices = pool.apply_async(own_run).get(timeout=30)
            print("WORKER", "ran" if same and 0 < vertices < 141 else "failed")
        except multiprocessing.TimeoutError:
            print("WORKER waited")
""")
    assert "WORKER ran" in lines
