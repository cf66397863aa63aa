// Qt's offscreen platform plugin keeps a few screen objects alive until process exit;
// they are not ours, so LeakSanitizer is told to ignore allocations made inside Qt.
// The OpenGL tests add the Mesa driver and the X libraries, which keep their own
// allocations until exit in the same way.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt5Gui.so\n"
           "leak:libqoffscreen.so\n"
           "leak:libfontconfig.so\n"
#ifdef HALVARD_GL_LEAK_SUPPRESSIONS
           ""
#endif
        ;
}
