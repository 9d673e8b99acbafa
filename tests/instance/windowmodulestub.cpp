// A stand-in for the window module, built once per build name (STUB_BUILD) and once
// without the exported names (STUB_EMPTY), for the launcher's checks before it runs one.
#ifndef STUB_EMPTY
extern "C" __attribute__((visibility("default"))) const char tarvolinWindowBuild[] = STUB_BUILD;

extern "C" __attribute__((visibility("default"))) int tarvolinRunWindow(int, char *[], const char *,
                                                                        const char *, int, void *)
{
    return 42;
}
#else
extern "C" __attribute__((visibility("default"))) int notTheWindow()
{
    return 0;
}
#endif
