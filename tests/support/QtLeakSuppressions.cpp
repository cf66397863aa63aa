// Qt's offscreen platform plugin keeps a few screen objects alive until process exit,
// and fontconfig its caches; they are not ours, so LeakSanitizer is told to ignore
// allocations made inside those two libraries. The OpenGL tests (on xcb) add the session
// bus library that Qt's xcb platform opens, which keeps its connection buffer until exit
// in the same way. Nothing wider: a leak of ours made while Qt handles a window event
// (Qt's GUI library on the stack) is reported.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\n"
           "leak:libfontconfig.so\n"
#ifdef HALVARD_GL_LEAK_SUPPRESSIONS
           "leak:libdbus-1.so\n"
#endif
        ;
}
