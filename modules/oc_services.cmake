# Web services, providers and stream reception: the folders OC_SERVICES_FOLDERS (top-level CMakeLists.txt)
# of oc_core and oc_data, as one library on top of the data model.
oc_add_library(oc_services DIR ${OC_SERVICES_FOLDERS} DEPS oc_data oc_core oc_basics)

# Network reachability rests on the reachability stand-in.
target_link_libraries(oc_services PUBLIC oc_platform_systemconfiguration)
# Album images are written for the display scale of the screen stand-in.
target_link_libraries(oc_services PUBLIC oc_platform_appkit)
