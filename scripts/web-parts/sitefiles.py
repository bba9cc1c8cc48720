"""What the site's build steps share: a file written only when its bytes change."""
import os


def write_if_changed(path, data):
    """Writes `data` to `path` through a temporary file, unless the file already holds it: an
    unchanged file keeps its time (a server's 304 stays right, a build's stamp need not move)."""
    try:
        with open(path, 'rb') as f:
            if f.read() == data:
                return
    except FileNotFoundError:
        pass
    with open(path + '.tmp', 'wb') as f:
        f.write(data)
    os.replace(path + '.tmp', path)
