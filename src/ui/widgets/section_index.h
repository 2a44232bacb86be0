#pragma once
// Indexes of the shell's twelve sections, in their order. Widgets that lead to a section (the
// drawer) name it by index; the application layer owns what each section shows.

namespace clinic {

enum SectionIndex {
    DashboardSection, PatientsSection, InvoicesSection, ReceiptsSection, StatementSection, LabsSection,
    SuppliersSection, PurchasesSection, InventorySection, DoctorsCasesSection, UsersSection, AssistantSection,
    SectionCount
};

} // namespace clinic
