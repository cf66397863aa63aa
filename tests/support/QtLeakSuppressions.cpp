// Qt's offscreen platform plugin keeps a few screen objects alive until process exit;
// they are not ours, so LeakSanitizer is told to ignore allocations made inside Qt.
// The OpenGL tests (on xcb) add the session bus library that Qt's xcb platform opens,
// which keeps its connection buffer until exit in the same way.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt5Gui.so\n"
           "leak:libqoffscreen.so\n"
           "leak:libfontconfig.so\n"
#ifdef HALVARD_GL_LEAK_SUPPRESSIONS
           "leak:libdbus-1.so\n"
#endif
        ;
}
