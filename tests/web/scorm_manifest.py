"""Checks the SCORM 1.2 package offline as a learning platform's import reads it: the manifest at
the root, its schema version, identifiers unique and resolved, the launch file and every listed file
present and nothing unlisted; with SCHEMAS (a folder with the ADL/IMS schemas of SCORM 1.2), the
manifest valid against them too. Prints what is wrong and exits 1.

usage: scorm_manifest.py PACKAGE [SCHEMAS]
"""

import sys
import xml.etree.ElementTree as ElementTree
import zipfile

CP = "{http://www.imsproject.org/xsd/imscp_rootv1p1p2}"
ADLCP = "{http://www.adlnet.org/xsd/adlcp_rootv1p2}"


def problems(package):
    names = package.namelist()
    for name in names:
        if name.startswith("/") or "\\" in name or ".." in name.split("/"):
            yield f"an entry outside the package's folder: {name}"
    if len(set(names)) != len(names):
        yield "an entry twice"
    if "imsmanifest.xml" not in names:
        yield "no imsmanifest.xml at the root"
        return
    manifest = ElementTree.fromstring(package.read("imsmanifest.xml"))
    if manifest.tag != CP + "manifest":
        yield f"the root element is {manifest.tag}, not an IMS content package's manifest"
    if manifest.findtext(f"{CP}metadata/{CP}schema") != "ADL SCORM":
        yield "metadata/schema is not ADL SCORM"
    if manifest.findtext(f"{CP}metadata/{CP}schemaversion") != "1.2":
        yield "metadata/schemaversion is not 1.2"

    identifiers = [e.get("identifier") for e in manifest.iter() if e.get("identifier") is not None]
    for identifier in sorted({i for i in identifiers if identifiers.count(i) > 1}):
        yield f"identifier {identifier} is not unique"
    organizations = manifest.find(CP + "organizations")
    default = organizations.get("default") if organizations is not None else None
    if default not in [o.get("identifier") for o in manifest.iter(CP + "organization")]:
        yield f"the default organization {default} is not one of the manifest's"
    resources = {r.get("identifier"): r for r in manifest.iter(CP + "resource")}
    scos = [r for r in resources.values() if r.get(ADLCP + "scormtype") == "sco"]
    if not scos:
        yield "no resource is a SCO"
    for item in manifest.iter(CP + "item"):
        reference = item.get("identifierref")
        if reference is None and item.find(CP + "item") is None:
            yield f"item {item.get('identifier')} launches nothing"
        elif reference is not None and reference not in resources:
            yield f"item {item.get('identifier')} refers to no resource: {reference}"
        if not item.findtext(CP + "title"):
            yield f"item {item.get('identifier')} has no title"

    listed = {"imsmanifest.xml"}
    for identifier, resource in resources.items():
        if resource.get(ADLCP + "scormtype") not in ("sco", "asset"):
            yield f"resource {identifier} has no adlcp:scormtype sco or asset"
        files = [f.get("href") for f in resource.iter(CP + "file")]
        listed.update(files)
        href = resource.get("href")
        if resource in scos and href is None:
            yield f"SCO {identifier} has no launch file"
        if href is not None and href not in files:
            yield f"resource {identifier}'s launch file {href} is not among its files"
        for file in files:
            if file not in names:
                yield f"resource {identifier}'s file {file} is not in the package"
    for name in sorted(set(names) - listed):
        yield f"{name} is in the package but in no resource"


def schema_problems(package, schemas):
    from lxml import etree  # Debian's python3-lxml, only where the schemas are at hand

    imports = "".join(
        f'<xs:import namespace="{namespace}" schemaLocation="{schemas}/{file}"/>'
        for namespace, file in (("http://www.imsproject.org/xsd/imscp_rootv1p1p2", "imscp_rootv1p1p2.xsd"),
                                ("http://www.adlnet.org/xsd/adlcp_rootv1p2", "adlcp_rootv1p2.xsd")))
    driver = f'<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">{imports}</xs:schema>'
    parser = etree.XMLParser(resolve_entities=False, no_network=True)
    schema = etree.XMLSchema(etree.fromstring(driver.encode(), parser, base_url=f"{schemas}/"))
    manifest = etree.fromstring(package.read("imsmanifest.xml"), parser)
    if not schema.validate(manifest):
        for error in schema.error_log:
            yield f"imsmanifest.xml:{error.line}: {error.message}"


def main(path, schemas=None):
    with zipfile.ZipFile(path) as package:
        found = list(problems(package))
        if schemas is not None and not found:
            found = list(schema_problems(package, schemas))
    for problem in found:
        print(f"{path}: {problem}")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
