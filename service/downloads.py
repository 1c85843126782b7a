"""Download hosts dl<N>.<domain> of the stand-in content service (see standin.py for the route model)."""


def routes(core):
    return []
