"""Writes a copy of a town file with a shorter match: short_town.py TOWN OUT SECONDS."""
import json
import sys

town = json.load(open(sys.argv[1]))
town["matchTime"] = float(sys.argv[3])
json.dump(town, open(sys.argv[2], "w"))
