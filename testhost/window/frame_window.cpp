/*
 * Shows rendered frames in a GLFW window with an OpenGL 3.3 core context. open creates the window,
 * a shader program, a vertex array and one texture. show uploads each RGBA frame to that texture,
 * draws it over the window with one triangle, reads what was drawn back into shown_, then swaps.
 * open, show, the destructor and the refresh callback each make the window's context current and
 * release it afterwards. Key presses and repaints arrive through callbacks during waitEvents, and
 * takeKeys drains the keys. wake can end a wait from another thread.
 */
#include "testhost/window/frame_window.h"

#include <glad/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <mutex>

namespace qvh {

namespace {

// A triangle that covers the window; texture rows run top down, GL's bottom up.
const char kVertexShader[] = "#version 330 core\n"
                             "out vec2 uv;\n"
                             "void main() {\n"
                             "    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);\n"
                             "    uv = vec2(p.x * 0.5 + 0.5, 0.5 - p.y * 0.5);\n"
                             "    gl_Position = vec4(p, 0.0, 1.0);\n"
                             "}\n";
// The vertex shader above puts vertices 0, 1 and 2 at (-1,-1), (3,-1) and (-1,3), a triangle whose
// part inside clip space is the whole window. Across the window uv runs from 0 to 1, with v = 0 on
// the top row.
const char kFragmentShader[] = "#version 330 core\n"
                               "in vec2 uv;\n"
                               "out vec4 colour;\n"
                               "uniform sampler2D frame;\n"
                               "void main() { colour = texture(frame, uv); }\n";

GLuint compile(GLenum stage, const char *source)
{
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// The shaders can be deleted right after linking, because the program keeps them until it is
// itself deleted.
GLuint quadProgram()
{
    GLuint program = glCreateProgram();
    GLuint vertex = compile(GL_VERTEX_SHADER, kVertexShader), fragment = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return program;
}

// The window's size for a frame: the frame's, or scaled down to fit a screen.
void fitted(int &width, int &height)
{
    // The scale never goes above 1, so small frames keep their size. A 3840×2160 frame gives
    // min(1, 0.417, 0.463) = 0.417 and a 1600×900 window. max(1, ...) keeps each side at least one
    // pixel.
    double scale = std::min({1.0, 1600.0 / width, 1000.0 / height});
    width = std::max(1, int(width * scale));
    height = std::max(1, int(height * scale));
}

void onKey(GLFWwindow *window, int key, int, int action, int);
void onRefresh(GLFWwindow *window);

// Whether a window is open, so GLFW is running: wake() may come from another
// thread at any time, also while the window ends and GLFW with it.
std::mutex &openMutex()
{
    static auto *m = new std::mutex;  /* never destroyed: a late wake() may still take it at exit */
    return *m;
}
// Guarded by openMutex; true from the end of open until the destructor begins.
bool windowOpen = false;

void setWindowOpen(bool open)
{
    std::lock_guard<std::mutex> lock(openMutex());
    windowOpen = open;
}

} // namespace

struct FrameWindow::State {
    GLFWwindow *window = nullptr;
    GLuint program = 0, texture = 0, vao = 0;
    // Zero until the first show, so drawState only clears to black until then.
    int textureWidth = 0, textureHeight = 0;
    // Filled by onKey during waitEvents and emptied by takeKeys.
    std::vector<WatchKey> keys;
};

// Draws the frame's texture over the whole window into the back buffer.
void drawState(FrameWindow::State &s);

namespace {

void onKey(GLFWwindow *window, int key, int, int action, int)
{
    // A held key repeats its action with each repeat event.
    if (action != GLFW_PRESS && action != GLFW_REPEAT)
        return;
    auto *state = static_cast<FrameWindow::State *>(glfwGetWindowUserPointer(window));
    switch (key) {
    case GLFW_KEY_SPACE: state->keys.push_back(WatchKey::Pause); break;
    case GLFW_KEY_RIGHT:
    case GLFW_KEY_PERIOD: state->keys.push_back(WatchKey::Step); break;
    case GLFW_KEY_R:
    case GLFW_KEY_HOME: state->keys.push_back(WatchKey::Restart); break;
    default: break;
    }
}

// The window was uncovered or resized: the last frame again.
void onRefresh(GLFWwindow *window)
{
    // GLFW can call this during waitEvents, outside show, so it takes the context itself and
    // releases it after swapping.
    glfwMakeContextCurrent(window);
    drawState(*static_cast<FrameWindow::State *>(glfwGetWindowUserPointer(window)));
    glfwSwapBuffers(window);
    glfwMakeContextCurrent(nullptr);
}

} // namespace

std::unique_ptr<FrameWindow> FrameWindow::open(int width, int height, const std::string &title, std::string &why)
{
    // A failed glfwInit leaves nothing to undo; the later failure below terminates GLFW again, as
    // the destructor does.
    if (glfwInit() != GLFW_TRUE) {
        why = "no display to open a window on";
        return nullptr;
    }
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    // The window gets the fitted size, which may be smaller than the frame.
    fitted(width, height);
    auto state = std::make_unique<State>();
    state->window = glfwCreateWindow(width, height, title.c_str(), nullptr, nullptr);
    if (!state->window) {
        glfwTerminate();
        why = "the display refused an OpenGL 3.3 window";
        return nullptr;
    }
    // The user pointer is set before the callbacks that read State through it. The State object
    // keeps this address when the unique_ptr moves into FrameWindow.
    glfwSetWindowUserPointer(state->window, state.get());
    glfwSetKeyCallback(state->window, onKey);
    glfwSetWindowRefreshCallback(state->window, onRefresh);
    glfwMakeContextCurrent(state->window);
    // Loading the GL entry points needs a current context, hence the order.
    gladLoadGL(glfwGetProcAddress);
    state->program = quadProgram();
    glGenVertexArrays(1, &state->vao);
    glGenTextures(1, &state->texture);
    glfwMakeContextCurrent(nullptr);
    setWindowOpen(true);
    return std::unique_ptr<FrameWindow>(new FrameWindow(std::move(state)));
}

FrameWindow::FrameWindow(std::unique_ptr<State> state) : state_(std::move(state)) {}

FrameWindow::~FrameWindow()
{
    setWindowOpen(false);  /* before GLFW goes: no wake() reaches it after */
    // The GL objects are deleted with their own context current, before the window and its context
    // go.
    glfwMakeContextCurrent(state_->window);
    glDeleteTextures(1, &state_->texture);
    glDeleteVertexArrays(1, &state_->vao);
    glDeleteProgram(state_->program);
    glfwMakeContextCurrent(nullptr);
    glfwDestroyWindow(state_->window);
    glfwTerminate();
}

void FrameWindow::show(const WindowPixels &frame)
{
    glfwMakeContextCurrent(state_->window);  /* the plug-in's engine made its own current in between */
    glBindTexture(GL_TEXTURE_2D, state_->texture);
    // Rows in frame.rgba are tightly packed, width × 4 bytes each.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // glTexImage2D specifies the texture anew for each frame, so the frame size may change between
    // calls.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, frame.width, frame.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, frame.rgba.data());
    bool exact = false;
    int w = 0, h = 0;
    glfwGetFramebufferSize(state_->window, &w, &h);
    // The framebuffer can be larger than the window on high-density displays, so the test uses the
    // framebuffer size.
    exact = w == frame.width && h == frame.height;
    GLint filter = exact ? GL_NEAREST : GL_LINEAR;  /* one texel a pixel, unfiltered, when the window fits */
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    state_->textureWidth = frame.width;
    state_->textureHeight = frame.height;
    draw();
    shown_.width = w;
    shown_.height = h;
    // shown_ takes the framebuffer's size, which may differ from the frame's.
    shown_.rgba.assign(std::size_t(w) * h * 4, 0);
    // The read comes before the swap, because after glfwSwapBuffers the back buffer's contents are
    // undefined.
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, shown_.rgba.data());
    // With h = 5, rows 0 and 4 and rows 1 and 3 trade places, and the middle row stays.
    for (int y = 0; y < h / 2; ++y)  /* GL reads bottom up */
        std::swap_ranges(shown_.rgba.begin() + std::ptrdiff_t(y) * w * 4, shown_.rgba.begin() + std::ptrdiff_t(y + 1) * w * 4,
                         shown_.rgba.begin() + std::ptrdiff_t(h - 1 - y) * w * 4);
    glfwSwapBuffers(state_->window);
    glfwMakeContextCurrent(nullptr);
}

void FrameWindow::draw()
{
    drawState(*state_);
}

void drawState(FrameWindow::State &s)
{
    int w = 0, h = 0;
    glfwGetFramebufferSize(s.window, &w, &h);
    // The viewport follows the framebuffer, so a resized window is filled.
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (s.textureWidth == 0)
        return;
    glUseProgram(s.program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, s.texture);
    // The sampler reads texture unit 0, where the texture was just bound.
    glUniform1i(glGetUniformLocation(s.program, "frame"), 0);
    // The core profile needs a vertex array bound even though the shader takes no attributes; the
    // three vertices come from gl_VertexID.
    glBindVertexArray(s.vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}

void FrameWindow::waitEvents(double seconds)
{
    // A negative time left becomes zero, which handles pending events without waiting. The key and
    // refresh callbacks run inside this call.
    glfwWaitEventsTimeout(std::max(0.0, seconds));
}

std::vector<WatchKey> FrameWindow::takeKeys()
{
    std::vector<WatchKey> keys;
    // The swap hands over the collected keys and leaves the list empty for the next events.
    keys.swap(state_->keys);
    return keys;
}

bool FrameWindow::closing() const
{
    // True once the user has closed the window or requestClose has been called.
    return glfwWindowShouldClose(state_->window) == GLFW_TRUE;
}

void FrameWindow::requestClose()
{
    glfwSetWindowShouldClose(state_->window, GLFW_TRUE);
}

void FrameWindow::wake()
{
    // glfwPostEmptyEvent needs GLFW running. The destructor clears windowOpen under this same lock
    // before it terminates GLFW.
    std::lock_guard<std::mutex> lock(openMutex());
    if (windowOpen)
        glfwPostEmptyEvent();
}

} // namespace qvh
