#pragma once
// Fills a fresh clinic database with realistic data at a chosen scale, through the real schema
// (the database is opened with AppDb, so seed and migrations are the application's own).

#include "core/db/server_target.h"

#include <QString>

#include <optional>

class QCommandLineParser;

namespace clinic::generator {

struct ClinicScale {
    int doctors = 20;
    int patients = 20000;
    int plans = 20000;
    int planItems = 80000;
    int visits = 60000;
    int visitItems = 150000;
    int invoices = 100000;      // visits' automatic invoices included
    int invoiceItems = 250000;  // visits' lines included
    int receipts = 80000;
    int labs = 8;
    int labOrders = 10000;
    int labPayments = 2000;
    int suppliers = 25;
    int items = 1000;
    int purchases = 2000;
    int stockMoves = 50000;     // purchase lines included
    int users = 6;
    int logEntries = 20000;
    int yearsOfHistory = 10;
    // The appointment book: `appointments` spread over the working days from
    // appointmentDaysBack days ago to appointmentDaysAhead days ahead, none overlapping another
    // of its doctor; today is the day a person opens the book on, and holds
    // appointmentsTodayPerDoctor for each doctor (whatever the weekday).
    int appointments = 150000;
    int appointmentDaysBack = 700;
    int appointmentDaysAhead = 30;
    int appointmentsTodayPerDoctor = 40;
    // The first patient's file, crowded: its first plan gets this many of the visits (each with
    // its invoice), invoices in all, receipts and lab orders, taken from the totals above.
    struct HeavyPatient {
        int visits = 0;
        int invoices = 0;
        int receipts = 0;
        int labOrders = 0;
    } heavyPatient;

    static ClinicScale demo();
    static ClinicScale large();
    // Every count multiplied (doctors, labs, suppliers and users stay as they are).
    ClinicScale times(double factor) const;
    // Only patients with their invoices and receipts (lists of a crowded patients section).
    static ClinicScale patientsOnly(int patients);
    // The same scale with P-0001 holding 150 visits, 300 invoices, 200 receipts and 50 lab orders.
    ClinicScale withHeavyPatient() const;
};

struct GeneratorReport {
    qint64 rows = 0;
    qint64 milliseconds = 0;
};

// Generates into <folder>/clinic.db, which must not exist yet. Deterministic for a given seed.
// Throws std::exception on failure.
GeneratorReport generateClinic(const QString& folder, const ClinicScale& scale, quint32 seed = 20261215,
                               const QString& adminPassword = QString());

// The options every benchmark takes to find its clinic: --folder and --preset (large or demo,
// `defaultPreset` when not given).
void addClinicOptions(QCommandLineParser& parser, const QString& defaultPreset = QStringLiteral("large"));
// The folder the options name, or a clinic of the preset (each count multiplied by `times`)
// generated into `scratch` and reported on the standard output.
QString clinicFolder(const QCommandLineParser& parser, const QString& scratch, double times = 1);
// With --server TARGET: the folder's clinic copied once into TARGET's empty database, and its
// target, which every AppDb of the measurement then opens; none without the option.
std::optional<ServerTarget> copyToChosenServer(const QCommandLineParser& parser, const QString& folder);

} // namespace clinic::generator
