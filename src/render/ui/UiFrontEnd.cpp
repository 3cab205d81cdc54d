#include "render/ui/UiFrontEnd.h"

#include "platform/Engine.h"
#include "platform/Screen.h"
#include "render/ui/TestAds.h"

namespace wy::render::ui {

std::unique_ptr<UiFrontEnd> UiFrontEnd::Attach(Display& display, std::string& error) {
    std::unique_ptr<UiFrontEnd> ui(new UiFrontEnd());
    if (!ui->renderer_.Init(error)) return nullptr;
    UiFrontEnd* self = ui.get();
    ui->overlay_ = display.renderer().AddOverlay(0, [self](const OverlayContext& ctx) {
        self->pixelRatio_ = ctx.pixelRatio > 0 ? ctx.pixelRatio : 1;
        // The test ads' canvas lives with the run; a new run (engine) makes a new one.
        if (Engine::IsRunning() && !self->testAds_) self->testAds_ = TestAds::Create();
        self->renderer_.Draw(ctx.width, ctx.height);
    });
    // Texts measure themselves with the real fonts from now on (in canvas units: the size at
    // one pixel per unit).
    Text::measure = [self](const Text& t) {
        const TextBlock b = self->renderer_.Layout(t, static_cast<float>(t.fontSize), 0, 0);
        return Vector2{b.width, b.height};
    };
    if (display.windowed()) {
        ui->input_ = std::make_unique<UiInput>(display.window());
        ui->listener_ =
            display.events().AddListener([self](const SDL_Event& e) { self->input_->Handle(e); });
    } else {
        ScreenMetrics m;
        m.width = display.width();
        m.height = display.height();
        m.dpi = Screen::StandInDpi(m.width, m.height);
        m.safeW = static_cast<float>(m.width);
        m.safeH = static_cast<float>(m.height);
        Screen::Set(m);
    }
    return ui;
}

UiFrontEnd::~UiFrontEnd() {
    Text::measure = nullptr;
}

}  // namespace wy::render::ui
