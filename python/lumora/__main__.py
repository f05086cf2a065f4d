"""``python3 -m lumora``: see lumora.cli."""

import sys

from .cli import main

sys.exit(main())
