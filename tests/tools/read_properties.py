#!/usr/bin/python3
"""Reads a settings file in the framework's properties layout with an XML parser of its own.

    read_properties.py FILE KEY            prints the value stored under KEY ("" when absent)
    read_properties.py FILE KEY children   prints the number of elements inside the XML that
                                           the value of KEY holds
"""
import sys
import xml.etree.ElementTree as ET


def main():
    path, key = sys.argv[1], sys.argv[2]
    root = ET.parse(path).getroot()
    value = ""
    for item in root.iter("VALUE"):
        if item.get("name") == key:
            value = item.get("val", "")
            if value == "" and len(item):
                value = ET.tostring(item[0], encoding="unicode")
    if len(sys.argv) > 3 and sys.argv[3] == "children":
        print(len(list(ET.fromstring(value))) if value else 0)
    else:
        print(value)


if __name__ == "__main__":
    main()
