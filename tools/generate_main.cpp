// clinic-generate: writes a generated clinic into a folder, for trying the application on a
// realistic clinic and for the benchmarks.
//   clinic-generate --preset demo|large [--times N] [--heavy-patient] [--seed N] --out FOLDER
// The administrator password of the new database is taken from DORIRO_ADMIN_PASSWORD.

#include "clinic_generator.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <exception>

using namespace clinic::generator;

// Turns the command line into one ClinicScale and hands it to generateClinic, which does all the
// database work. The scale is built in steps whose order matters: a preset is picked, possibly
// replaced by the patients-only scale, then multiplied, then given its heavy patient. Exit code 2
// means a command line rejected here, 1 a failed generation and 0 success.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Generates a clinic database of a chosen scale."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("preset"), QStringLiteral("demo or large"), QStringLiteral("name"), QStringLiteral("demo")});
    parser.addOption({QStringLiteral("times"), QStringLiteral("multiplier of every count"), QStringLiteral("factor"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("patients-only"), QStringLiteral("only N patients with invoices and receipts"), QStringLiteral("N")});
    parser.addOption({QStringLiteral("heavy-patient"), QStringLiteral("P-0001 with 150 visits, 300 invoices, 200 receipts and 50 lab orders")});
    parser.addOption({QStringLiteral("seed"), QStringLiteral("random seed"), QStringLiteral("n"), QStringLiteral("20261215")});
    parser.addOption({QStringLiteral("out"), QStringLiteral("folder that will hold clinic.db"), QStringLiteral("folder")});
    // Ends the process itself on --help or an unknown option, so the checks below see only
    // well-formed options.
    parser.process(app);
    if (!parser.isSet(QStringLiteral("out"))) {
        std::fprintf(stderr, "--out FOLDER is required\n");
        return 2;
    }
    const QString preset = parser.value(QStringLiteral("preset"));
    if (preset != QLatin1String("demo") && preset != QLatin1String("large")) {
        std::fprintf(stderr, "--preset is demo or large\n");
        return 2;
    }
    ClinicScale scale = preset == QLatin1String("large") ? ClinicScale::large() : ClinicScale::demo();
    // Replaces the preset's scale whole, and comes before times(), so --patients-only 500 --times
    // 2 doubles the 500-patient scale.
    if (parser.isSet(QStringLiteral("patients-only")))
        scale = ClinicScale::patientsOnly(parser.value(QStringLiteral("patients-only")).toInt());
    scale = scale.times(parser.value(QStringLiteral("times")).toDouble());
    // Applied last so that the fixed figures, such as the 150 visits, are not themselves put
    // through times().
    if (parser.isSet(QStringLiteral("heavy-patient")))
        scale = scale.withHeavyPatient();
    try {
        // The password is read from the environment, not from an option; an unset variable gives
        // an empty string, like the parameter's default.
        const GeneratorReport report = generateClinic(parser.value(QStringLiteral("out")), scale,
                                                      parser.value(QStringLiteral("seed")).toUInt(),
                                                      qEnvironmentVariable("DORIRO_ADMIN_PASSWORD"));
        std::printf("%lld rows in %lld ms\n", static_cast<long long>(report.rows), static_cast<long long>(report.milliseconds));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "generation failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
