"""``python3 -m lumora deploy APP.py --name NAME -o DIR``: packs an application for TALMENv1.

The folder it writes::

    DIR/TALMENv1               a link to the launcher of this build
    DIR/TALMENv1.manifest      the component description: identifier, session, entry, SHA-256 of each file
    DIR/TALMENv1.sig           the Ed25519 signature of the description, made with this build's key
    DIR/component/             the application's script and the files given with --add
    DIR/toolbox/lumora/lumora/ the Lumora package the application imports (compiled, debug info stripped)

TALMENv1 refuses to start when any of these files differs from what was signed, is missing, or when
a file was added to the component's folders (docs/deploy.md).
"""

import hashlib
import os
import py_compile
import shutil
import subprocess
import sys

from . import _lumora

LAUNCHER = "TALMENv1"
APP_FOLDER = "component"
PACKAGE_FOLDER = os.path.join("toolbox", "lumora")
_SKIPPED = {"__pycache__", "testmodules", "__main__.py"}


class DeployError(Exception):
    """Packing failed; the message says why."""


def build_dir():
    """The build the packer takes the launcher, the signing key and the package from."""
    configured = os.environ.get("LUMORA_BUILD_DIR")
    if configured:
        return configured
    return os.path.dirname(os.path.abspath(_lumora.default_module_dir))


def _tool(build, *parts):
    path = os.path.join(build, *parts)
    if not os.path.exists(path):
        raise DeployError(f"{path} is missing: build Lumora first (cmake --build build)")
    return path


def _copy_package(target):
    source = os.path.dirname(os.path.abspath(__file__))
    os.makedirs(target)
    for name in sorted(os.listdir(source)):
        if name in _SKIPPED or os.path.isdir(os.path.join(source, name)):
            continue
        destination = os.path.join(target, name)
        shutil.copy2(os.path.join(source, name), destination)
        if name.endswith(".so") and shutil.which("objcopy"):
            # Debug information is most of the extension's size, and the launcher hashes every byte.
            subprocess.run(["objcopy", "--strip-debug", destination], check=False)
    _compile(target)


def _compile(folder):
    # Hash-checked byte code: the launcher's interpreter writes none, and imports stay fast. A script
    # that does not compile is packed as it is: TALMENv1 reports its error where it occurs.
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if name.endswith(".py") and os.path.isfile(path):
            try:
                py_compile.compile(path, doraise=True, invalidation_mode=py_compile.PycInvalidationMode.CHECKED_HASH)
            except py_compile.PyCompileError as error:
                print(f"lumora deploy: warning: {error.msg.strip()}", file=sys.stderr)


def _copy_added(paths, target):
    for path in paths:
        if not os.path.exists(path):
            raise DeployError(f"{path} does not exist")
        destination = os.path.join(target, os.path.basename(os.path.normpath(path)))
        if os.path.exists(destination):
            raise DeployError(f"two files are named {os.path.basename(destination)} in the component")
        if os.path.isdir(path):
            shutil.copytree(path, destination, ignore=shutil.ignore_patterns("__pycache__"))
        else:
            shutil.copy2(path, destination)


def _digest(path):
    sha = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 16), b""):
            sha.update(block)
    return sha.hexdigest()


def _signed_files(out):
    files = []
    for folder in (APP_FOLDER, PACKAGE_FOLDER):
        for root, dirs, names in os.walk(os.path.join(out, folder)):
            dirs.sort()
            for name in sorted(names):
                path = os.path.join(root, name)
                files.append(os.path.relpath(path, out).replace(os.sep, "/"))
    return files


def _read_values(build):
    with open(_tool(build, "deploy", "component_values.txt")) as f:
        session, identifier = f.read().split()[:2]
    return session, f"{LAUNCHER}_{identifier}"


def _prepare_output(out):
    if os.path.lexists(out) and not os.path.isdir(out):
        raise DeployError(f"{out} exists and is not a folder")
    if os.path.isdir(out) and os.listdir(out):
        if not os.path.exists(os.path.join(out, LAUNCHER + ".manifest")):
            raise DeployError(f"{out} is not empty and holds no packed application: choose another folder")
        for name in (APP_FOLDER, "toolbox"):
            shutil.rmtree(os.path.join(out, name), ignore_errors=True)
        for name in (LAUNCHER, LAUNCHER + ".manifest", LAUNCHER + ".sig"):
            if os.path.lexists(os.path.join(out, name)):
                os.remove(os.path.join(out, name))
    os.makedirs(out, exist_ok=True)


def deploy(app, name, out, added=()):
    """Packs app (a Python script with a ``main``) and the added files into the folder out."""
    if not app.endswith(".py") or not os.path.isfile(app):
        raise DeployError(f"{app} is not a Python script (.py)")
    entry = os.path.splitext(os.path.basename(app))[0]
    if not entry.isidentifier():
        raise DeployError(f"{os.path.basename(app)}: the script's name must be a Python module name")
    if not name or any(c.isspace() or c == "/" for c in name):
        raise DeployError("the name must be a word without spaces or '/'")
    build = build_dir()
    launcher = _tool(build, "bin", LAUNCHER)
    signer = _tool(build, "bin", "qclsign")
    key = _tool(build, "deploy", "component_key.pem")
    session, identifier = _read_values(build)

    out = os.path.abspath(out)
    _prepare_output(out)
    app_folder = os.path.join(out, APP_FOLDER)
    os.makedirs(app_folder)
    shutil.copy2(app, os.path.join(app_folder, os.path.basename(app)))
    _copy_added(added, app_folder)
    _compile(app_folder)
    _copy_package(os.path.join(out, PACKAGE_FOLDER, "lumora"))

    lines = ["lumora-component 1", f"identifier {identifier}", f"session {session}", f"name {name}", f"entry {entry}"]
    lines += [f"file {_digest(os.path.join(out, path))} {path}" for path in _signed_files(out)]
    manifest = os.path.join(out, LAUNCHER + ".manifest")
    with open(manifest, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    signed = subprocess.run([signer, "sign", key, manifest], capture_output=True, text=True)
    if signed.returncode != 0:
        raise DeployError(f"signing failed: {signed.stderr.strip()}")
    with open(os.path.join(out, LAUNCHER + ".sig"), "w") as f:
        f.write(signed.stdout)
    os.symlink(os.path.abspath(launcher), os.path.join(out, LAUNCHER))
    return os.path.join(out, LAUNCHER)
