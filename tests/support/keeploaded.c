/* Preloaded into sanitizer runs of tests that host the web view: graphics drivers are unloaded at
 * exit, and a leak report whose stack points into an unloaded library names no library and so
 * cannot be told apart from our own. Keeping every library loaded lets the report name it. */
int dlclose(void *handle)
{
    (void)handle;
    return 0;
}
