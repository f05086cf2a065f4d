"""The host side of a figure's recording: ``lumrecordcallback`` writes the 2-D animation of a figure by
piping its frames to ffmpeg, ``lumcapturecallback`` writes one frame as a TIFF or PNG image.

Both read the figure's recording properties and fetch frames with CaptureFigure. A file is written
under a temporary name next to its final one and renamed when it is complete, so a recording that
fails, or a folder that cannot be written, never leaves a half-written file under the final name.
"""

import os
import re
import shutil
import subprocess
import tempfile
import warnings

import numpy as np

from .errors import HostWarning
from .modules import loaded_module

WARNING_ID = "lumora:recording"

# Container formats ffmpeg writes, by the extension of the file name; any other name is an AVI.
_CONTAINERS = {".avi": "avi", ".mkv": "matroska", ".mp4": "mp4", ".mov": "mov", ".webm": "webm",
               ".mpg": "mpeg", ".mpeg": "mpeg", ".ogv": "ogg", ".nut": "nut"}
_IMAGE_FORMATS = {"tif": "TIFF", "tiff": "TIFF", "png": "PNG"}
_CODEC_NAME = re.compile(r"^[A-Za-z0-9][A-Za-z0-9_.-]*$")
_NUMBER_LIMIT = 100000

_recordings = {}  # figure number -> _Recording


def _warn(message):
    warnings.warn(HostWarning(message, WARNING_ID), stacklevel=3)


def _tarnview():
    tv = loaded_module("tarnview")
    if tv is None:
        raise RuntimeError("tarnview is not loaded")
    return tv


def world_base_name(world_file):
    """The world file's last path segment up to its first dot ("castle" for castle.wrl.gz)."""
    return os.path.basename(world_file).split(".", 1)[0] or "world"


def expand_file_name(pattern, world_file):
    """The file a name pattern stands for: %f is the world file's base name, %n the lowest number from
    1 for which no such file exists, %% a single %; other % sequences stay. A relative name lies in
    the world file's folder (where the World's own record file goes too)."""
    def with_number(n):
        out, i = [], 0
        while i < len(pattern):
            pair = pattern[i:i + 2]
            if pair == "%%":
                out.append("%")
            elif pair == "%f":
                out.append(world_base_name(world_file))
            elif pair == "%n":
                out.append(str(n))
            else:
                out.append(pattern[i])
                i += 1
                continue
            i += 2
        name = os.path.expanduser("".join(out))
        return name if os.path.isabs(name) else os.path.join(os.path.dirname(os.path.abspath(world_file)), name)

    if "%n" not in pattern.replace("%%", ""):
        return with_number(1)
    for n in range(1, _NUMBER_LIMIT):
        name = with_number(n)
        if not os.path.exists(name):
            return name
    return with_number(_NUMBER_LIMIT)


def _figure_facts(tv, figure):
    def prop(name):
        return tv("GetFigureProperty", figure, name)
    world = tv("LMT3SceneFromView", figure)
    world_file = tv("GetSceneProperty", world, "FileName") or "world"
    return prop, world_file


def _image_rows(image):
    """A CaptureFigure image (3 x w x h, rows from the bottom) as h x w x 3, top row first."""
    image = np.asarray(image, dtype=np.uint8)
    if image.ndim != 3 or image.shape[0] != 3:
        raise ValueError(f"a captured frame must be 3 x w x h, not {image.shape}")
    return np.ascontiguousarray(image.transpose(2, 1, 0)[::-1])


def _temporary_file(final, suffix=""):
    """An empty file next to final, to be renamed onto it; OSError when the folder cannot be written."""
    folder = os.path.dirname(final) or "."
    handle, path = tempfile.mkstemp(prefix="." + os.path.basename(final) + ".", suffix=suffix + ".part", dir=folder)
    os.close(handle)
    return path


def _encoders():
    try:
        listing = subprocess.run(["ffmpeg", "-hide_banner", "-encoders"], capture_output=True, text=True,
                                 timeout=30, check=False).stdout
    except (OSError, subprocess.TimeoutExpired):
        return set()
    return {fields[1] for fields in (line.split() for line in listing.splitlines()) if len(fields) > 1}


def codec_arguments(method, quality, encoders=None):
    """ffmpeg's output options for a compression method and a quality of 0..100 (higher is better):
    "none" raw video, "auto_lossless" FFV1, "auto" H.264 when this ffmpeg has it and MJPEG otherwise,
    any other text the codec of that name."""
    method = (method or "auto").strip()
    key = method.lower()
    loss = (100.0 - min(max(float(quality), 0.0), 100.0)) / 100.0
    qscale = ["-q:v", str(2 + round(29 * loss))]
    if key == "none":
        return ["-c:v", "rawvideo", "-pix_fmt", "bgr24"]
    if key == "auto_lossless":
        return ["-c:v", "ffv1"]
    if key == "auto":
        if "libx264" in (_encoders() if encoders is None else encoders):
            # 4:2:0 needs even sizes: the frame gets one black column or row when it has none.
            return ["-c:v", "libx264", "-crf", str(round(51 * loss)), "-pix_fmt", "yuv420p",
                    "-vf", "vflip,pad=ceil(iw/2)*2:ceil(ih/2)*2"]
        return ["-c:v", "mjpeg", *qscale]
    if not _CODEC_NAME.match(method):
        raise ValueError(f"'{method}' is not a codec name")
    return ["-c:v", method, *qscale]


class _Recording:
    def __init__(self, final, fps, codec, size):
        self.final = final
        self.size = size
        self.frames = 0
        container = _CONTAINERS.get(os.path.splitext(final)[1].lower(), "avi")
        self.partial = _temporary_file(final)
        self.log = tempfile.TemporaryFile()
        width, height = size
        filters = [] if "-vf" in codec else ["-vf", "vflip"]
        command = ["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
                   "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", f"{width}x{height}", "-framerate", f"{fps:g}",
                   "-i", "pipe:0", "-an", *filters, *codec, "-f", container, self.partial]
        try:
            self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                            stderr=self.log)
        except OSError:
            self.discard()
            raise

    def write(self, pixels):
        # The rows go bottom first as read back; ffmpeg turns them over (vflip).
        self.process.stdin.write(pixels)
        self.frames += 1

    def ffmpeg_said(self):
        self.log.seek(0)
        lines = self.log.read().decode(errors="replace").strip().splitlines()
        return lines[-1] if lines else "no message"

    def finish(self, timeout=120):
        """Closes the pipe and waits for ffmpeg; the file gets its final name when all went well.
        Returns None on success, else what went wrong."""
        try:
            self.process.stdin.close()
        except OSError:
            pass
        try:
            status = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            status = None
        if status != 0 or self.frames == 0:
            problem = "no frame was recorded" if self.frames == 0 else f"ffmpeg failed: {self.ffmpeg_said()}"
            self.discard()
            return problem
        os.replace(self.partial, self.final)
        self.log.close()
        return None

    def abort(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.discard()

    def discard(self):
        try:
            os.unlink(self.partial)
        except OSError:
            pass
        self.log.close()


def _start(tv, figure):
    previous = _recordings.pop(figure, None)
    if previous is not None:
        previous.abort()
    prop, world_file = _figure_facts(tv, figure)
    final = expand_file_name(str(prop("Record2DFileName")), world_file)
    if shutil.which("ffmpeg") is None:
        _warn("Cannot record the 2-D animation: ffmpeg is not installed.")
        return
    image = tv("CaptureFigure", figure)
    _, width, height = np.shape(image)
    try:
        codec = codec_arguments(prop("Record2DCompressMethod"), prop("Record2DCompressQuality"))
        _recordings[figure] = _Recording(final, float(prop("Record2DFPS")), codec, (width, height))
    except (OSError, ValueError) as error:
        _warn(f"Cannot record the 2-D animation to '{final}': {getattr(error, 'strerror', None) or error}.")


def _frame(tv, figure):
    recording = _recordings.get(figure)
    if recording is None:
        return  # the start failed and said why
    image = tv("CaptureFigure", figure)
    _, width, height = np.shape(image)
    if (width, height) != recording.size:
        _warn(f"A frame of {width}x{height} pixels left out of the {recording.size[0]}x{recording.size[1]} "
              "recording.")
        return
    try:
        recording.write(np.asarray(image, dtype=np.uint8).tobytes(order="F"))
    except OSError:
        del _recordings[figure]
        _warn(f"The 2-D recording to '{recording.final}' stopped: ffmpeg failed: {recording.ffmpeg_said()}.")
        recording.abort()


def _stop(figure):
    recording = _recordings.pop(figure, None)
    if recording is None:
        return
    problem = recording.finish()
    if problem is None:
        print(f"Recorded {recording.frames} frames to {recording.final}", flush=True)
    else:
        _warn(f"The 2-D recording to '{recording.final}' was not written: {problem}.")


def lumrecordcallback(figure, what, *, nout=0):
    """Toolkit function of the default Record2DStartFcn, Record2DFcn and Record2DStopFcn texts."""
    figure = float(figure)
    tv = _tarnview()
    step = str(what).lower()
    if step == "start":
        _start(tv, figure)
    elif step == "frame":
        _frame(tv, figure)
    elif step == "stop":
        _stop(figure)
    else:
        raise ValueError(f"lumrecordcallback: unknown step '{what}' (Start, Frame or Stop)")


def recording_in_progress(figure):
    """Whether a 2-D recording of the figure is being written."""
    return float(figure) in _recordings


def save_image(image, path, file_format):
    """Writes a CaptureFigure image as a TIFF or PNG file (file_format "tif", "tiff" or "png"); the
    file appears complete or not at all."""
    from PIL import Image

    pillow_format = _IMAGE_FORMATS.get(str(file_format).strip().lower().lstrip("."))
    if pillow_format is None:
        raise ValueError(f"unknown image format '{file_format}' (tif or png)")
    picture = Image.fromarray(_image_rows(image), "RGB")
    partial = _temporary_file(path)
    try:
        picture.save(partial, format=pillow_format)
        os.replace(partial, path)
    except BaseException:
        try:
            os.unlink(partial)
        except OSError:
            pass
        raise


def lumcapturecallback(figure, *, nout=0):
    """Toolkit function of the default CaptureFcn text: writes the figure's frame to CaptureFileName
    in CaptureFileFormat and says where."""
    figure = float(figure)
    tv = _tarnview()
    prop, world_file = _figure_facts(tv, figure)
    path = expand_file_name(str(prop("CaptureFileName")), world_file)
    try:
        save_image(tv("CaptureFigure", figure), path, prop("CaptureFileFormat"))
    except (OSError, ValueError) as error:
        _warn(f"Cannot write the captured frame to '{path}': {getattr(error, 'strerror', None) or error}.")
        return None
    print(f"Captured frame to {path}", flush=True)
    return path if nout else None
